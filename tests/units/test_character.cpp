/*
 * Checks battle units in a small simulated world: how they turn, choose targets, fight by touch or
 * from a distance, heal, die, merge and see one another. A test builds units from a data table
 * (health per level, then damage, attack distance and sight), brings them to life with
 * InitCharacter, then either calls a method directly or steps the world so that contacts, sensors
 * and timers can act. Damage goes in through TakeDamage, and a death raises CHARACTER_DIED, on
 * which the units that held the fallen one let it go while gm and coins record the kill. Units in
 * a test share gm, so a powerup flag set on it stays on for the units created later in that test.
 */
#include <gtest/gtest.h>

#include "core/CanvasData.h"
#include "economy/PowerUpHandler.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/UIParticles.h"
#include "units/TierBadge.h"
#include "units/UnitKit.h"

namespace unit_tests {
namespace {

using Units = UnitWorld;

// ------------------------------------------------------------------ facing

TEST_F(Units, FacingTurnsTheUnitKeepingItsSizeAndKeepsItStraightAbove) {
    // The sign of startX is the side the unit faces and its size is the unit's width, so a turn
    // may change only the sign: -2 with a target on the right becomes 2, not 1. With no horizontal
    // distance to the target there is no side to choose, and the old sign stays.
    struct Case {
        const char* name;
        float startX;
        Vector2 target;
        float expectedX;
    };
    const Case cases[] = {
        {"right of a wide unit", -2, {3, 0}, 2},          {"left", 1, {-3, 0}, -1},
        {"left of a wide unit", 1.5f, {-3, 0}, -1.5f},    {"straight above keeps the mirror", -1, {0, 5}, -1},
        {"straight above keeps the width", 2, {0, 5}, 2}, {"on the unit itself", -2, {0, 0}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* unit = Unit("u", CharacterTeam::PlayerTeam, {0, 0}, Data({3}));
        auto* target = Unit("t", CharacterTeam::EnemyTeam, c.target, Data({3}));
        unit->transform()->localScale = Vector3(c.startX, 1.5f, 1);
        unit->currentTargetTransform = target;
        // The unit is never initialised here: turning needs only its own transform and a current
        // target.
        unit->FlippinMech();
        EXPECT_FLOAT_EQ(unit->transform()->localScale.x, c.expectedX);
        EXPECT_FLOAT_EQ(unit->transform()->localScale.y, 1.5f);
    }
}

// ------------------------------------------------------------------ healing troops

TEST_F(Units, AHealerHealsTheMostWoundedTroopInItsReachEachTimeAndNobodyElse) {
    // The healer's damage of 3 is what it heals at a time, and its attack distance of 2.5 is its
    // reach. That takes in near at 1.5 and nearer at 1 but not far at 4; the zombie at 1.5 is
    // close enough and is left out for its team alone.
    auto* healer = Unit<HealerHandler>("healer", CharacterTeam::PlayerTeam, {0, 0}, Data({10}, 3, 2.5f),
                                       CombatType::Shooter);
    auto* near = Unit("near", CharacterTeam::PlayerTeam, {1.5f, 0}, Data({10}));
    auto* nearer = Unit("nearer", CharacterTeam::PlayerTeam, {-1, 0}, Data({10}));
    auto* far = Unit("far", CharacterTeam::PlayerTeam, {0, 4}, Data({10}));
    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {0, -1.5f}, Data({10}));
    for (CharacterHandler* u : std::initializer_list<CharacterHandler*>{healer, near, nearer, far, zombie}) {
        u->InitCharacter(0);
        u->aiAgent->SetEnabled(false);
    }
    EXPECT_FALSE(healer->CanAttackTarget()) << "nobody hurt";
    near->TakeDamage(6, nullptr);    // 4 of 10 left
    nearer->TakeDamage(2, nullptr);  // 8 left
    far->TakeDamage(9, nullptr);     // out of reach
    zombie->TakeDamage(9, nullptr);  // not a troop
    // The healer was never given a target by hand. It finds the wounded troop itself, so being
    // able to attack here means that somebody in reach is below full health.
    ASSERT_TRUE(healer->CanAttackTarget());
    healer->AttackTarget();
    EXPECT_FLOAT_EQ(near->Health(), 7);
    // The patient is chosen anew at each call by the health left, not by distance. After 4 + 3 =
    // 7, near is still below the 8 of nearer and is healed again, to exactly 10.
    healer->AttackTarget();
    EXPECT_FLOAT_EQ(nearer->Health(), 8) << "7 of 10 is still the least";
    EXPECT_FLOAT_EQ(near->Health(), 10) << "and never above the maximum";
    // Now nearer is the only wounded troop in reach. 8 + 3 would be 11, so this is the heal that
    // the maximum cuts to 10.
    healer->AttackTarget();
    EXPECT_FLOAT_EQ(nearer->Health(), 10);
    EXPECT_FALSE(healer->CanAttackTarget());
    EXPECT_FLOAT_EQ(far->Health(), 1);
    EXPECT_FLOAT_EQ(zombie->Health(), 1);
}

// ------------------------------------------------------------------ contact combat

// Touching costs both a point from each side's handler at once; then, while they touch, each
// attacks the other every TimeBetweenAttacks (0.5 s here) with its attack damage.
TEST_F(Units, TwoMeleeUnitsThatTouchPayForTheContactThenFightOnWhileTheyTouch) {
    // The castles stand 30 away on either side, far enough that the two units meet each other
    // first.
    Castle("EnemyCastle", CharacterTeam::EnemyTeam, {0, 30});
    Castle("PlayerCastle", CharacterTeam::PlayerTeam, {0, -30});
    auto* troop = Unit("troop", CharacterTeam::PlayerTeam, {0, -1}, Data({10}, 1));
    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {0, 1}, Data({10}, 3));
    Step();
    troop->InitCharacter(0);
    zombie->InitCharacter(0);
    ASSERT_TRUE(StepUntil(2, [&] { return troop->Health() < 10; }));
    // Both handlers report the same touch and each takes a point from both units, so each unit
    // loses two: 10 - 2 = 8.
    EXPECT_FLOAT_EQ(troop->Health(), 8);
    EXPECT_FLOAT_EQ(zombie->Health(), 8);
    EXPECT_TRUE(troop->IsCharacterAlive());
    EXPECT_TRUE(zombie->IsCharacterAlive());
    // One attack interval plus a small margin: long enough for the first attack of each side, too
    // short for a second one at 1.0 s.
    StepSeconds(0.5f + 0.05f);
    EXPECT_FLOAT_EQ(troop->Health(), 8 - 3) << "the zombie's attack";
    EXPECT_FLOAT_EQ(zombie->Health(), 8 - 1) << "the troop's";
    EXPECT_EQ(zombie->currentTargetTransform.get(), static_cast<IDamagable*>(troop));
    EXPECT_FLOAT_EQ(zombie->aiAgent->speed, 0) << "it stands to fight";
}

// A zombie at the castle's wall keeps hurting it; when the castle slides away it follows it.
TEST_F(Units, AZombieAtTheCastleKeepsHurtingItAndFollowsItWhenItSlidesAway) {
    CastleHandler* castle = Castle("PlayerCastle", CharacterTeam::PlayerTeam, {0, -2});
    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {0, 1}, Data({50}, 2));
    Step();
    zombie->InitCharacter(0);
    // Waits for the first loss rather than a fixed time, so the count of attacks below starts at
    // the moment of contact.
    ASSERT_TRUE(StepUntil(3, [&] { return castle->Health < 100; }));
    EXPECT_FLOAT_EQ(castle->Health, 99) << "the contact's point";
    // Attacks fall at 0.5, 1.0 and 1.5 s after the contact, and the extra 0.05 s keeps the third
    // inside the window. Three attacks of 2 take the castle from 99 to 93.
    StepSeconds(1.55f);
    EXPECT_FLOAT_EQ(castle->Health, 99 - 3 * 2) << "an attack of 2 every half second";
    // Moving the castle breaks the contact. The zombie had stopped to fight, so it must both
    // regain its speed and take a new destination; keeping the old one would send it to an empty
    // spot.
    castle->transform()->SetPosition({8, -2, 0});
    StepSeconds(0.3f);
    EXPECT_GT(zombie->aiAgent->speed, 0);
    EXPECT_EQ(zombie->aiAgent->destination(), Vector2(8, -2)) << "where the castle stands now";
}

// The contact's single point is all the troop has, so it dies of the touch before any timed attack
// and the castle goes from 100 to 99 only.
TEST_F(Units, ATroopOfOneHealthTouchingTheEnemyCastleHurtsItByOneAndDies) {
    CastleHandler* castle = Castle("EnemyCastle", CharacterTeam::EnemyTeam, {0, 3});
    Castle("PlayerCastle", CharacterTeam::PlayerTeam, {0, -30});
    auto* troop = Unit("troop", CharacterTeam::PlayerTeam, {0, 0}, Data({1}));
    Step();
    troop->InitCharacter(0);
    // Steps until the troop dies, with 180 steps as the limit so that a troop which never arrives
    // fails the checks below instead of looping for ever.
    for (int f = 0; f < 180 && troop->IsCharacterAlive(); ++f) Step();
    EXPECT_FLOAT_EQ(castle->Health, 99);
    EXPECT_FALSE(troop->IsCharacterAlive());
    // A fallen unit leaves the fight at once, with its collider off and its entry in activePlayers
    // gone, though its object stays active for corpseSeconds. Code that looks for living units
    // must therefore not go by the active object.
    EXPECT_FALSE(troop->characterCollider->enabled());
    EXPECT_TRUE(gm->activePlayers.empty());
    // The two waits lie on either side of corpseSeconds, 0.1 s before it and 0.1 s after it, so
    // the test pins the delay and not just the final state.
    StepSeconds(troop->corpseSeconds - 0.1f);
    EXPECT_TRUE(troop->gameObject()->activeSelf()) << "the fallen show their death";
    StepSeconds(0.2f);
    EXPECT_FALSE(troop->gameObject()->activeSelf()) << "and then leave the field";
}

// Contact damage belongs to the handler that reports the touch. A shooter's handler takes nothing,
// so both sides lose one point, 3 - 1 = 2, where two melee units would lose two.
TEST_F(Units, RangedUnitsDealNoContactDamage) {
    Castle("PlayerCastle", CharacterTeam::PlayerTeam, {0, -30});
    Castle("EnemyCastle", CharacterTeam::EnemyTeam, {0, 30});
    auto* shooter =
        Unit<ShooterHandler>("shooter", CharacterTeam::PlayerTeam, {0, -1}, Data({3}), CombatType::Shooter);
    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {0, 1}, Data({3}));
    zombie->canAttack = false;  // only its contact, not the fight that follows
    Step();
    shooter->InitCharacter(0);
    zombie->InitCharacter(0);
    StepSeconds(1.5f);
    EXPECT_FLOAT_EQ(shooter->Health(), 2) << "only the zombie's own contact counts";
    EXPECT_FLOAT_EQ(zombie->Health(), 2);
}

// A zombie that throws lays siege: the castle once it is within its reach, else what it sees close.
TEST_F(Units, AThrowingZombieTakesTheCastleInItsReachOverATroopInSight) {
    // The thrower has a reach of 6 and a sight of 2. The castle at 5 is inside its reach but
    // beyond its sight, while the troop at 1 is inside both, so choosing the castle shows that
    // reach to it is tested apart from the sight list.
    CastleHandler* castle = Castle("PlayerCastle", CharacterTeam::PlayerTeam, {0, -5});
    auto* thrower = Unit<ShooterHandler>("thrower", CharacterTeam::EnemyTeam, {0, 0}, Data({5}, 1, 6, 2),
                                         CombatType::Shooter);
    auto* troop = Unit("troop", CharacterTeam::PlayerTeam, {1, 0}, Data({3}));
    Step();
    thrower->InitCharacter(0);
    troop->InitCharacter(0);
    // The sensor needs some steps to list the troop. Without them the sight list would be empty
    // and the second choice below would have nothing to fall back on.
    StepSeconds(0.1f);
    ASSERT_EQ(thrower->opponentsInSight.size(), 1u);
    thrower->CheckForVisibleTargets();
    EXPECT_EQ(thrower->currentTargetTransform.get(), static_cast<IDamagable*>(castle)) << "5 away, reach 6";
    // At 20 the castle is out of reach, and the same call now falls back to the troop it sees. The
    // choice is made afresh each time and does not stick to the earlier target.
    castle->transform()->SetPosition({0, -20, 0});
    thrower->CheckForVisibleTargets();
    EXPECT_EQ(thrower->currentTargetTransform.get(), static_cast<IDamagable*>(troop));
}

// ------------------------------------------------------------------ targets and range

TEST_F(Units, ClosestTargetTiesGoToTheLaterOneInTheList) {
    // a and b are both exactly 2 away, on opposite sides, and far is there to show that being last
    // in the list is not enough. An equal distance replaces the best found so far, so swapping the
    // two swaps the answer.
    auto* unit = Unit("u", CharacterTeam::PlayerTeam, {0, 0}, Data({3}));
    auto* a = Unit("a", CharacterTeam::EnemyTeam, {2, 0}, Data({3}));
    auto* b = Unit("b", CharacterTeam::EnemyTeam, {-2, 0}, Data({3}));
    auto* far = Unit("far", CharacterTeam::EnemyTeam, {0, 5}, Data({3}));
    std::vector<Ref<IDamagable>> list{Ref<IDamagable>(a), Ref<IDamagable>(b), Ref<IDamagable>(far)};
    EXPECT_EQ(unit->GetClosestTarget(list), static_cast<IDamagable*>(b));
    list = {Ref<IDamagable>(b), Ref<IDamagable>(a)};
    EXPECT_EQ(unit->GetClosestTarget(list), static_cast<IDamagable*>(a));

    // The overload for colliders keeps the same rule for ties but returns the transform of the
    // winner instead of the damageable.
    std::vector<Collider2D*> colliders{a->characterCollider.get(), b->characterCollider.get()};
    EXPECT_EQ(unit->GetClosestTarget(colliders), b->transform());
}

// The limit itself counts as in reach: with an attack distance of 3 a target at 3 can be hit and
// one at 3.001 cannot.
TEST_F(Units, ARangedUnitAtExactlyItsAttackDistanceCanAttack) {
    auto* shooter =
        Unit<ShooterHandler>("s", CharacterTeam::EnemyTeam, {0, 0}, Data({3}, 1, 3), CombatType::Shooter);
    auto* target = Unit("t", CharacterTeam::PlayerTeam, {0, 3}, Data({3}));
    shooter->InitCharacter(0);
    shooter->currentTargetTransform = target;
    EXPECT_TRUE(shooter->CanAttackTarget());
    target->transform()->SetPosition({0, 3.001f, 0});
    EXPECT_FALSE(shooter->CanAttackTarget());
    shooter->currentTargetTransform = nullptr;
    EXPECT_FALSE(shooter->CanAttackTarget()) << "no target, nothing to attack";
}

// An attack distance of 100 with the target 1 away would be plenty for a shooter. For a melee unit
// only a touch counts, and as no step runs here, no contact ever arises.
TEST_F(Units, AMeleeUnitCanNeverAttackByRangeSinceNothingConnectsIt) {
    auto* melee = Unit("m", CharacterTeam::PlayerTeam, {0, 0}, Data({3}, 1, 100));
    auto* target = Unit("t", CharacterTeam::EnemyTeam, {0, 1}, Data({3}));
    melee->InitCharacter(0);
    melee->currentTargetTransform = target;
    EXPECT_FALSE(melee->CanAttackTarget());
}

// Doubling applies to the damage dealt: 6 becomes 12, and 40 - 12 = 28. The target is set by hand
// because AttackTarget strikes whatever the unit currently holds.
TEST_F(Units, DoubleDamageDoublesATroopsAttack) {
    auto* troop = Unit("troop", CharacterTeam::PlayerTeam, {0, 0}, Data({3}, 6));
    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {0, 5}, Data({40}));
    troop->InitCharacter(0);
    zombie->InitCharacter(0);
    troop->currentTargetTransform = zombie;
    gm->doubleDamagePowerup = true;
    troop->AttackTarget();
    EXPECT_FLOAT_EQ(zombie->Health(), 28);
    EXPECT_TRUE(troop->IsAttacking());
    EXPECT_FLOAT_EQ(troop->aiAgent->speed, 0) << "an attacking unit stands";

    // Zombies never get the player's powerups.
    zombie->currentTargetTransform = troop;
    troop->transform()->SetPosition({50, 0, 0});
    // The double damage flag is still on, so this zombie's plain 6, which takes its victim from 40
    // to 34, shows that the bonus goes by team and not merely by the flag.
    auto* zombieHits = Unit("z2", CharacterTeam::EnemyTeam, {0, 0}, Data({3}, 6));
    auto* victim = Unit("victim", CharacterTeam::PlayerTeam, {0, 1}, Data({40}));
    zombieHits->InitCharacter(0);
    victim->InitCharacter(0);
    zombieHits->currentTargetTransform = victim;
    zombieHits->AttackTarget();
    EXPECT_FLOAT_EQ(victim->Health(), 34);
}

TEST_F(Units, PlayerTroopsTakeThePowerupBonusesAtEveryUseZombiesNever) {
    // The counts are the size of one increase: 2 for attack distance and 1 for attack damage. They
    // are set here so that the sums below can be followed.
    auto* bonuses = Make("Powerups")->AddComponent<PowerUpHandler>();
    bonuses->eyesightIncreaseCount = 2;
    bonuses->strengthIncreaseCount = 1;
    gm->powerupHandler = bonuses;
    auto* troop = Unit<ShooterHandler>("troop", CharacterTeam::PlayerTeam, {0, 0}, Data({3}, 5, 3),
                                       CombatType::Shooter);
    // At 4.5 the zombie lies between the troop's plain reach of 3 and its raised reach of 5, so
    // the one purchase decides whether it can be attacked.
    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {0, 4.5f}, Data({40}, 5, 3));
    troop->InitCharacter(0);
    zombie->InitCharacter(0);
    troop->currentTargetTransform = zombie;
    EXPECT_FALSE(troop->CanAttackTarget());

    bonuses->IncreaseEyesightSight();  // the first purchase only arms it
    EXPECT_FLOAT_EQ(troop->AttackDistance(), 3);
    // The second purchase is the first to add anything: 3 + 2 = 5. The troop was initialised
    // earlier and still gains it, so bonuses must be read when used and not copied into the unit
    // at InitCharacter.
    bonuses->IncreaseEyesightSight();
    EXPECT_FLOAT_EQ(troop->AttackDistance(), 5);
    EXPECT_TRUE(troop->CanAttackTarget()) << "a live troop reaches further at once";
    EXPECT_FLOAT_EQ(zombie->AttackDistance(), 3);

    bonuses->IncreaseStrengthSight();
    // Strength follows the same pattern, the first call arming it and the second adding 1, so the
    // troop's damage goes from 5 to 6 and the zombie's stays at 5.
    bonuses->IncreaseStrengthSight();
    EXPECT_FLOAT_EQ(troop->AttackDamage(), 6);
    EXPECT_FLOAT_EQ(zombie->AttackDamage(), 5);

    // A melee attack with double damage: 5 base plus 1 strength, twice.
    auto* knight = Unit("knight", CharacterTeam::PlayerTeam, {5, 0}, Data({3}, 5));
    knight->InitCharacter(0);
    knight->currentTargetTransform = zombie;
    gm->doubleDamagePowerup = true;
    // The strength point is added before the doubling: (5 + 1) * 2 = 12 leaves 40 - 12 = 28.
    // Doubling first would give 11 and leave 29.
    knight->AttackTarget();
    EXPECT_FLOAT_EQ(zombie->Health(), 28);
}

// ------------------------------------------------------------------ damage, opponents, death

TEST_F(Units, AUnitKeepsItsFirstLiveAttackerAsOpponent) {
    auto* unit = Unit("u", CharacterTeam::EnemyTeam, {0, 0}, Data({10}));
    auto* a = Unit("a", CharacterTeam::PlayerTeam, {3, 0}, Data({3}));
    auto* b = Unit("b", CharacterTeam::PlayerTeam, {-3, 0}, Data({3}));
    for (auto* u : {unit, a, b}) u->InitCharacter(0);
    // Being hurt by somebody makes that attacker the opponent and the current target. The second
    // attacker still does its damage but does not take the place of the first while that one
    // lives.
    unit->TakeDamage(1, a);
    unit->TakeDamage(1, b);
    EXPECT_EQ(unit->opponentTransform.get(), a->transform());
    EXPECT_EQ(unit->currentTargetTransform.get(), static_cast<IDamagable*>(a));
    // The first attacker stands on the right, so the scale stays positive; had the unit turned to
    // the second, on the left, it would be -1.
    unit->FlippinMech();
    EXPECT_FLOAT_EQ(unit->transform()->localScale.x, 1) << "faces its attacker";

    a->TakeDamage(5, nullptr);  // A dies: the unit drops it and stands
    EXPECT_FALSE(unit->opponentTransform);
    EXPECT_FALSE(unit->currentTargetTransform);
    // With the fallen opponent cleared, the place is free again, and the next attacker to hurt the
    // unit fills it.
    unit->TakeDamage(1, b);
    EXPECT_EQ(unit->opponentTransform.get(), b->transform());
}

TEST_F(Units, AZombieDeathPaysTwoCoinsOrFourWithDoubleCoinsAndCountsOnce) {
    auto* canvas = Make("Canvas")->AddComponent<CanvasData>();
    // The coin burst belongs to the canvas and is started by the zombie's death, so it has to be
    // in place before the first one falls.
    canvas->CoinParticle = Make("Coins")->AddComponent<UIParticles>();
    gm->mainCam = Make("Camera")->AddComponent<Camera>();
    StartBattle();
    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {0, 0}, Data({1}));
    zombie->InitCharacter(0);
    int died = 0;
    zombie->CHARACTER_DIED.AddListener([&](CharacterHandler*) { ++died; });
    int raised = 0;
    coins->OnmoneyValueChanged.AddListener([&] { ++raised; });
    const float before = coins->coins();

    // The first hit takes the health from 1 to 0 and kills; the second takes it to -1. Coins, kill
    // count and both events must stay as the first hit left them, so they depend on the change
    // from alive to dead and not on health being at or below zero.
    zombie->TakeDamage(1, nullptr);
    zombie->TakeDamage(1, nullptr);  // the dead keep losing health but never die again
    EXPECT_FLOAT_EQ(coins->coins(), before + 2);
    EXPECT_EQ(gm->netZombiesKilled, 1);
    EXPECT_EQ(died, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(canvas->CoinParticle->IsPlaying()) << "the coin burst plays where it fell";
    EXPECT_FLOAT_EQ(zombie->Health(), -1);
    EXPECT_TRUE(gm->activeEnemies.empty());
    // The sensor and the health bar go off at the death itself, so a corpse sees nobody and shows
    // no bar.
    EXPECT_FALSE(zombie->detectionSensor->gameObject()->activeSelf());
    EXPECT_FALSE(zombie->characterCanvas->gameObject()->activeSelf());

    gm->doubleCoinPowerup = true;
    auto* second = Unit("zombie 2", CharacterTeam::EnemyTeam, {0, 0}, Data({1}));
    second->InitCharacter(0);
    second->TakeDamage(1, nullptr);
    EXPECT_FLOAT_EQ(coins->coins(), before + 2 + 4);
    // The second zombie pays 4, of which 2 are the usual pay and 2 the bonus. The first fell
    // before the powerup and adds nothing to bonusCoins.
    EXPECT_EQ(gm->bonusCoins, 2) << "what double coins paid on top, for the result panels";
}

// Once the result panel has shown the coins collected, a zombie that still falls (a shot in flight)
// pays nothing and is not counted: the store and the panel agree.
TEST_F(Units, AZombieThatFallsAfterTheBattleIsOverPaysAndCountsNothing) {
    StartBattle();
    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {0, 0}, Data({1}));
    zombie->InitCharacter(0);
    int raised = 0;
    gm->OnZombiesDied.AddListener([&](CharacterHandler*) { ++raised; });
    gm->BattleOver(false);
    // Read after BattleOver, so the comparison covers the zombie's death alone and not anything
    // the end of the battle may change.
    const float before = coins->coins();
    zombie->TakeDamage(1, nullptr);
    EXPECT_FALSE(zombie->IsCharacterAlive());
    EXPECT_FLOAT_EQ(coins->coins(), before);
    EXPECT_EQ(gm->netZombiesKilled, 0);
    EXPECT_EQ(raised, 0) << "no wave counts it, so no offer opens";
}

TEST_F(Units, ATroopDeathPaysNothingAndTheZombiesAfterItGoOnForTheCastle) {
    Castle("PlayerCastle", CharacterTeam::PlayerTeam, {0, -20});
    StartBattle();
    auto* troop = Unit("troop", CharacterTeam::PlayerTeam, {0, 0}, Data({1}));
    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {0, 2}, Data({5}));
    troop->InitCharacter(0);
    zombie->InitCharacter(0);
    zombie->TakeDamage(1, troop);                              // the zombie adopts the troop
    zombie->SetIdleState();                                    // and stands to fight it
    // The castle moves while the zombie is busy with the troop, so a destination remembered from
    // before the fight would be (0, -20). The zombie has to ask for the castle's position when its
    // foe falls.
    gm->castleHandler->Transform()->SetPosition({3, -20, 0});  // meanwhile the castle slid
    const float before = coins->coins();
    // The troop's death frees the zombie, which must leave its idle state as well as change
    // target; with the castle as target but a speed of 0 it would stand there.
    troop->TakeDamage(1, nullptr);
    EXPECT_FLOAT_EQ(coins->coins(), before);
    EXPECT_EQ(gm->netZombiesKilled, 0);
    EXPECT_EQ(zombie->currentTargetTransform.get(), static_cast<IDamagable*>(gm->castleHandler.get()));
    EXPECT_GT(zombie->aiAgent->speed, 0);
    EXPECT_EQ(zombie->aiAgent->destination(), Vector2(3, -20));
}

// A troop that beat its foe stands; with nothing more in sight it leaves the field after a while
// (a full field rests the cannon, and standing troops would hold it full for good). One that still
// sees a foe waits on.
TEST_F(Units, ATroopWhoseFoeFellLeavesTheFieldOnceNothingIsInSight) {
    StartBattle();
    auto* troop = Unit("troop", CharacterTeam::PlayerTeam, {0, 0}, Data({3}));
    auto* watcher = Unit("watcher", CharacterTeam::PlayerTeam, {10, 0}, Data({3}));
    auto* foe = Unit("foe", CharacterTeam::EnemyTeam, {0, 2}, Data({1}));
    auto* other = Unit("other", CharacterTeam::EnemyTeam, {10, 2}, Data({1}));
    // This zombie is about 1.1 from the watcher and 11 from the troop, so once foe and other are
    // dead it is a foe in sight for the watcher only. That is the one difference between the two
    // troops.
    auto* lingering = Unit("lingering", CharacterTeam::EnemyTeam, {11, 0.5f}, Data({50}));
    for (auto* u : {troop, watcher, foe, other, lingering}) u->InitCharacter(0);
    for (auto* z : {foe, other, lingering}) z->aiAgent->SetEnabled(false);  // they stay put
    // Damage of 0 is enough to make a unit adopt its attacker, which sets up the pairs without
    // touching anybody's health.
    troop->TakeDamage(0, foe);  // each troop adopts the zombie beside it
    watcher->TakeDamage(0, other);
    int left = 0;
    troop->CHARACTER_DIED.AddListener([&](CharacterHandler*) { ++left; });
    StepSeconds(0.1f);
    foe->TakeDamage(1, nullptr);
    other->TakeDamage(1, nullptr);
    ASSERT_FALSE(troop->currentTargetTransform) << "it stands, as a unit whose target fell does";

    // Stops half a second short of the idle limit; the next wait of 0.6 s then ends 0.1 s past it,
    // just after the troop has begun to leave.
    StepSeconds(troop->idleRetireSeconds - 0.5f);
    EXPECT_TRUE(troop->IsCharacterAlive()) << "not at once";
    StepSeconds(0.6f);
    // Out of the battle, but still seen: it fades before its object goes.
    EXPECT_FALSE(troop->IsCharacterAlive());
    EXPECT_TRUE(troop->gameObject()->activeSelf());
    EXPECT_FALSE(troop->characterCollider->enabled());
    EXPECT_FALSE(troop->characterCanvas->gameObject()->activeSelf());
    StepSeconds(troop->retireSeconds);
    EXPECT_FALSE(troop->gameObject()->activeSelf());
    // Leaving raises CHARACTER_DIED just as a death does, because that event is how others learn
    // to drop the unit. It comes once, although leaving has two stages.
    EXPECT_EQ(left, 1) << "those who held it let go";
    EXPECT_EQ(gm->activePlayers.size(), 1u);
    EXPECT_EQ(gm->activePlayers[0].get(), static_cast<IUnit*>(watcher));
    EXPECT_TRUE(watcher->gameObject()->activeSelf()) << "a foe still in its sight keeps it";
    // The two are foe and other, which were killed; the troop that withdrew adds nothing.
    EXPECT_EQ(gm->netZombiesKilled, 2) << "leaving is no kill";
}

TEST_F(Units, ListenersThatRemoveThemselvesDuringTheDeathEventAreAllCalledOnce) {
    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {0, 0}, Data({1}));
    zombie->InitCharacter(0);
    std::vector<MeleeHandler*> troops;
    for (int i = 0; i < 3; ++i) {
        auto* t = Unit("troop" + std::to_string(i), CharacterTeam::PlayerTeam, {float(i), -2}, Data({3}));
        t->InitCharacter(0);
        // A hit of 0 makes the troop hold the zombie and subscribe to its death without costing
        // the troop any health.
        t->TakeDamage(0, zombie);  // each adopts the zombie and listens for its death
        troops.push_back(t);
    }
    int after = 0;
    // Added last on purpose: the three troops before it unsubscribe while the event is being
    // raised, and if that shifted the list being walked, a later listener such as this one could
    // be missed.
    zombie->CHARACTER_DIED.AddListener([&](CharacterHandler*) { ++after; });
    EXPECT_EQ(zombie->CHARACTER_DIED.ListenerCount(), 4);
    zombie->TakeDamage(1, nullptr);
    for (auto* t : troops) {
        EXPECT_FALSE(t->currentTargetTransform);
        EXPECT_FALSE(t->opponentTransform);
    }
    EXPECT_EQ(after, 1);
    EXPECT_EQ(zombie->CHARACTER_DIED.ListenerCount(), 1) << "the three troops took themselves off";
}

TEST_F(Units, HealingTruncatesThePercentageAndStopsAtTheMaximum) {
    auto data = Data({50});
    auto* unit = Unit("u", CharacterTeam::PlayerTeam, {0, 0}, data);
    unit->InitCharacter(0);
    unit->TakeDamage(30, nullptr);
    // 15 percent of the maximum of 50 is 7.5, cut to 7, so 20 + 7 = 27. The percentage is taken
    // from the maximum and not from the 20 left, which would give 3.
    unit->ChangeCurrentHealth(15);  // 7.5 truncated
    EXPECT_FLOAT_EQ(unit->Health(), 27);
    unit->IncreaseHealth(100);
    EXPECT_FLOAT_EQ(unit->Health(), 50);
    // At full health a further 25 changes nothing, so both ways of healing respect the maximum.
    unit->ChangeCurrentHealth(50);
    EXPECT_FLOAT_EQ(unit->Health(), 50);
}

// Exactly zero health counts as dead: 2 - 2 = 0 is enough, and no overkill is needed.
TEST_F(Units, SubtractGateDamageOfTwoKillsAUnitOfTwo) {
    auto* unit = Unit("u", CharacterTeam::PlayerTeam, {0, 0}, Data({2}));
    unit->InitCharacter(0);
    unit->TakeDamage(2, nullptr);
    EXPECT_FALSE(unit->IsCharacterAlive());
}

// ------------------------------------------------------------------ levels and merging

// One scheme for every level and kind: the rig grows, the bar rises with it, and a badge names the
// level from the second on; a level past the table looks as its last row.
TEST_F(Units, ALevelShowsOnTheRigAndItsBadge) {
    StartBattle();
    auto looks = std::make_shared<std::vector<TierLook>>(
        std::vector<TierLook>{{1.f, ""}, {1.2f, "badge2"}, {1.4f, "badge3"}});
    // Gives a unit the parts its badge component works on: a body to scale, the canvas to lift and
    // a badge sprite. It has to run before InitCharacter, since the first look is applied there.
    auto withTiers = [&](CharacterHandler* unit) {
        auto* tier = unit->gameObject()->AddComponent<TierBadge>();
        tier->body = Make(unit->gameObject()->name + "/Body", unit->transform())->transform();
        tier->canvas = unit->characterCanvas->transform();
        tier->canvasHeight = 1;
        tier->badge =
            Make(unit->gameObject()->name + "/Badge", tier->canvas.get())->AddComponent<SpriteRenderer>();
        tier->looks = looks;
        unit->tierBadge = tier;
        return tier;
    };
    // Four levels of health against three rows of looks, so that level 3 is a valid level with no
    // row of its own.
    auto data = Data({3, 6, 12, 20});
    auto* keeper = Unit("keeper", CharacterTeam::PlayerTeam, {0, 0}, data);
    auto* absorbed = Unit("absorbed", CharacterTeam::PlayerTeam, {1, 0}, data);
    TierBadge* tier = withTiers(keeper);
    withTiers(absorbed);
    keeper->InitCharacter(0);
    absorbed->InitCharacter(0);
    EXPECT_EQ(tier->body->localScale, Vector3(1, 1, 1));
    EXPECT_FALSE(tier->badge->enabled()) << "the first level wears no badge";

    // Merging moves the keeper from level 0 to level 1, and so to the second row. The body grows
    // in x and y only, and the canvas rises to its base height times the scale, 1 * 1.2.
    keeper->UpgradeCharacter(absorbed);
    EXPECT_EQ(tier->body->localScale, Vector3(1.2f, 1.2f, 1));
    EXPECT_FLOAT_EQ(tier->canvas->localPosition.y, 1.2f) << "the bar clears the grown head";
    EXPECT_TRUE(tier->badge->enabled());
    EXPECT_EQ(tier->badge->sprite, "badge2");

    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {3, 5}, data);
    TierBadge* zombieTier = withTiers(zombie);
    // Level 3 would index past the three rows; it is held to the last one, giving badge3 and 1.4.
    zombie->InitCharacter(3);
    EXPECT_EQ(zombieTier->badge->sprite, "badge3") << "past the table: its last row";
    EXPECT_EQ(zombieTier->body->localScale, Vector3(1.4f, 1.4f, 1));
}

TEST_F(Units, MergingTwoLevelOneTroopsGivesAFullLevelTwoTroop) {
    StartBattle();
    auto data = Data({3, 6, 12});
    auto* keeper = Unit("keeper", CharacterTeam::PlayerTeam, {0, 0}, data);
    auto* absorbed = Unit("absorbed", CharacterTeam::PlayerTeam, {1, 0}, data);
    keeper->InitCharacter(1);
    absorbed->InitCharacter(1);
    EXPECT_TRUE(keeper->IsSameType(absorbed));
    int died = 0;
    absorbed->CHARACTER_DIED.AddListener([&](CharacterHandler*) { ++died; });
    const float before = coins->coins();

    // The keeper takes the next level and its full health, 12, whatever either troop had left. The
    // absorbed one raises CHARACTER_DIED so that others release it, but it goes inactive at once,
    // with no corpse time and no coins.
    keeper->UpgradeCharacter(absorbed);
    EXPECT_EQ(keeper->CharacterLevel, 2);
    EXPECT_FLOAT_EQ(keeper->Health(), 12);
    EXPECT_FLOAT_EQ(keeper->characterCanvas->totalHealth, 12);
    EXPECT_EQ(died, 1);
    EXPECT_FALSE(absorbed->gameObject()->activeSelf());
    EXPECT_EQ(gm->activePlayers.size(), 1u);
    EXPECT_FLOAT_EQ(coins->coins(), before);
    EXPECT_EQ(Log::Count(LogLevel::Info, "DisablingCharacter"), 1);

    auto* other = Unit("other", CharacterTeam::PlayerTeam, {2, 0}, data);
    // Both troops are now at level 2, the last of the three in the data. They match in kind and
    // level, yet there is no level to merge into, so they do not count as a pair.
    other->InitCharacter(2);
    EXPECT_FALSE(keeper->IsSameType(other)) << "level 2 is the top";
    auto* lower = Unit("lower", CharacterTeam::PlayerTeam, {3, 0}, data);
    lower->InitCharacter(0);
    auto* lowerTwin =
        Unit("twin", CharacterTeam::PlayerTeam, {3, 0}, Data({3, 6, 12}, 1, 3, 4, ObjectPoolTypes::Archer));
    // The twin has the same level and the same health per level; its data names another pool type,
    // and that is enough to refuse the pair.
    lowerTwin->InitCharacter(0);
    EXPECT_FALSE(lower->IsSameType(lowerTwin)) << "another kind";
}

TEST_F(Units, AThrownLevelZeroTroopHasTheFullLevelZeroHealth) {
    auto* troop = Unit("t", CharacterTeam::PlayerTeam, {0, 0}, Data({4, 8, 16}));
    troop->InitCharacter(0);
    EXPECT_EQ(troop->CharacterLevel, 0);
    EXPECT_FLOAT_EQ(troop->Health(), 4);
    EXPECT_FLOAT_EQ(troop->TotalHealth(), 4);
    EXPECT_FALSE(troop->characterCanvas->healthPanel->activeSelf()) << "the bar shows at the first change";
    // Levels change through UpgradeCharacter, not through a repeated InitCharacter: the second
    // call must not raise a living troop to level 2 or refill its health.
    troop->InitCharacter(2);
    EXPECT_EQ(troop->CharacterLevel, 0) << "a second init is ignored";
}

TEST_F(Units, AMissingLevelIsAnErrorAndLeavesTheStatsAlone) {
    auto* troop = Unit("t", CharacterTeam::PlayerTeam, {0, 0}, Data({4}));
    // The data has one entry, level 0, so level 1 is one past its end. The unit logs a single
    // error and reads no stats, which leaves its health at 0.
    troop->InitCharacter(1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "unit data has no level 1"), 1);
    EXPECT_FLOAT_EQ(troop->Health(), 0);
}

TEST_F(Units, AUnitPlacedInTheLevelWaitsUntouchableForTheBattle) {
    Castle("PlayerCastle", CharacterTeam::PlayerTeam, {0, -10});
    auto* zombie = Unit("zombie", CharacterTeam::EnemyTeam, {0, 0}, Data({5, 9}));
    // With this flag the unit initialises itself when the battle starts, so the test never calls
    // InitCharacter. Until then its collider and agent are off, and it can be neither hit nor
    // moved.
    zombie->initOnStart = true;
    Step(3);
    EXPECT_FALSE(zombie->Initialized());
    EXPECT_FALSE(zombie->characterCollider->enabled());
    EXPECT_FALSE(zombie->aiAgent->enabled());
    StartBattle();
    EXPECT_TRUE(zombie->Initialized());
    EXPECT_EQ(zombie->CharacterLevel, 0);
    // It starts at level 0, so it has the first health entry, 5, and not the 9 of the level above.
    EXPECT_FLOAT_EQ(zombie->Health(), 5);
    EXPECT_TRUE(zombie->characterCollider->enabled());
    EXPECT_EQ(zombie->currentTargetTransform.get(), static_cast<IDamagable*>(gm->castleHandler.get()));
    StepSeconds(1);
    EXPECT_LT(zombie->transform()->Position().y, -1.f) << "walks to the player's castle";
}

TEST_F(Units, GameOverStopsEveryStartedUnit) {
    Castle("EnemyCastle", CharacterTeam::EnemyTeam, {0, 20});
    auto* troop = Unit("t", CharacterTeam::PlayerTeam, {0, 0}, Data({4}));
    Step();
    troop->InitCharacter(0);
    StepSeconds(0.5f);
    // Taken just before the battle ends, after the troop has clearly been walking. The later check
    // then shows that it stopped, and not that it never moved; 0.05 allows for a last bit of
    // motion.
    const float y = troop->transform()->Position().y;
    EXPECT_GT(y, 0.5f);
    gm->BattleOver(false);
    StepSeconds(0.5f);
    EXPECT_NEAR(troop->transform()->Position().y, y, 0.05f);
    EXPECT_FALSE(troop->aiAgent->enabled());
}

// ------------------------------------------------------------------ sight

TEST_F(Units, SightListsOpponentsWhoComeCloseAndForgetsThoseWhoLeave) {
    // The shooter's sight of 4 takes in the zombie at 3 and leaves out the second one at 6. The
    // friendly troop at 1 is nearer than both and must still not be listed.
    auto* shooter =
        Unit<ShooterHandler>("s", CharacterTeam::PlayerTeam, {0, 0}, Data({3}, 1, 3, 4), CombatType::Shooter);
    auto* zombie = Unit("z", CharacterTeam::EnemyTeam, {0, 3}, Data({3}));
    auto* friendTroop = Unit("f", CharacterTeam::PlayerTeam, {1, 0}, Data({3}));
    auto* otherZombie =
        Unit("z2", CharacterTeam::EnemyTeam, {0, 6}, Data({3}));  // out of the shooter's sight
    Step();
    shooter->InitCharacter(0);
    zombie->InitCharacter(0);
    friendTroop->InitCharacter(0);
    otherZombie->InitCharacter(0);
    StepSeconds(0.1f);
    ASSERT_EQ(shooter->opponentsInSight.size(), 1u) << "sight sees the other side only";
    // The other zombie stands 3 from this one, as close as the shooter does, so its absence from
    // this zombie's list is due to its side and not to distance.
    EXPECT_EQ(shooter->opponentsInSight[0].get(), static_cast<IDamagable*>(zombie));
    // A zombie's sight (only those that shoot have one) sees the troops, never its own side.
    EXPECT_EQ(zombie->opponentsInSight.size(), 2u);
    for (const auto& seen : zombie->opponentsInSight)
        EXPECT_NE(seen.get(), static_cast<IDamagable*>(otherZombie));

    // Choosing from sight sets both the current target and the opponent, so the two fields agree
    // just as they do after a hit.
    shooter->CheckForVisibleTargets();
    EXPECT_EQ(shooter->currentTargetTransform.get(), static_cast<IDamagable*>(zombie));
    EXPECT_EQ(shooter->opponentTransform.get(), zombie->transform());

    zombie->transform()->SetPosition({0, 9, 0});
    // Moving the zombie does not edit the list by itself; the sensor has to notice during the
    // steps that it has left.
    StepSeconds(0.1f);
    EXPECT_TRUE(shooter->opponentsInSight.empty());
}

}  // namespace
}  // namespace unit_tests
