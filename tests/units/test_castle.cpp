/*
 * Exercises castles through their visible results: the health bar and number, floating hit texts,
 * the delayed end of the battle, health upgrades, and the cannon held under a finger. Most tests
 * set a health on the game manager, build a castle and step once, because a castle has no health
 * and ignores damage until that first run. Drag tests put an input system of their own into the
 * engine and feed it pointer events through an injector, one step for each event. Effects of a hit
 * on health and bar are checked at once, while animator states and the cannon's flag need a step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/InputSystem.h"
#include "platform/Log.h"
#include "units/UnitKit.h"

namespace unit_tests {
namespace {

class Castles : public UnitWorld {
protected:
    // A castle of `health` of `health` after its first run.
    CastleHandler* Ready(CharacterTeam team, int health) {
        // The castle reads its health from the manager at its first run, so the value has to be
        // there before the step.
        gm->baseCastleHealth = health;
        CastleHandler* c =
            Castle(team == CharacterTeam::PlayerTeam ? "PlayerCastle" : "EnemyCastle", team, {0, 0});
        Step();
        return c;
    }
    // A cannon that throws for as long as its "IsPressed" flag is up.
    void GiveCannon(CastleHandler* castle) {
        animators.LoadAnimationsText(
            R"({"controllers": {"test_cannon": {"states": [{"name": "Idle", "clip": {"length": 1}},
            {"name": "Throw", "clip": {"length": 1, "loop": true}}],
            "transitions": [{"from": "Idle", "to": "Throw", "conditions": [{"bool": "IsPressed", "equals": true}]}]}}})",
            "test");
        castle->cannonAnim = castle->gameObject()->AddComponent<Animator>();
        castle->cannonAnim->controllerName = "test_cannon";
    }
    // Fill is a share from 0 to 1, while the number is the health itself and may go below zero.
    float Fill(CastleHandler* c) { return c->characterCanvas->fillBarImage->fillAmount(); }
    std::string Number(CastleHandler* c) { return c->characterCanvas->HealthText->text; }
};

TEST_F(Castles, AHitOfOneOnThreeOfThree) {
    // Two texts and one hit: one is shown, and one stays in floatingTets, the list of free ones.
    FloatingTextManager* texts = Texts(2);
    CastleHandler* castle = Ready(CharacterTeam::EnemyTeam, 3);
    castle->anim = Triggers(castle->gameObject(), {"Hit", "Death"});
    Step();
    castle->TakeDamage(1, nullptr);
    EXPECT_NEAR(Fill(castle), 2.f / 3.f, 1e-6);
    EXPECT_EQ(Number(castle), "2");
    ASSERT_EQ(texts->floatingTets.size(), 1u);
    auto* shown = texts->floatingtextsDefined[0].get();
    EXPECT_TRUE(shown->gameObject()->activeSelf());
    EXPECT_EQ(shown->text->text, "-1");
    EXPECT_NEAR(glm::length(shown->transform()->Position() - castle->transform()->Position()), 3.f, 1e-4);
    Step();
    EXPECT_EQ(castle->anim->CurrentStateName(), "Hit");
}

TEST_F(Castles, FallingEndsTheBattleTwoSecondsLaterOnce) {
    struct Case {
        CharacterTeam team;
        bool failed;
    };
    for (Case c : {Case{CharacterTeam::PlayerTeam, true}, Case{CharacterTeam::EnemyTeam, false}}) {
        SCOPED_TRACE(c.failed ? "player's castle" : "enemy castle");
        // Clearing removes the fixture's manager, so gm is replaced before Castle writes to it.
        // Each side then starts from an empty scene with its own counters.
        scene().Clear();
        GameObject* root = Make("Managers");
        gm = root->AddComponent<GameManager>();
        gm->baseCastleHealth = 1;
        CastleHandler* castle = Castle("Castle", c.team, {0, 0});
        Step();
        gm->StartWave();
        int over = 0;
        gm->OnGameOver.AddListener([&] { ++over; });
        int destroyed = 0;
        castle->OnCastleDestroyed.AddListener([&] { ++destroyed; });

        // 2 off 1 health leaves -1: the number shows it as it is, while the bar stops at 0. The
        // second hit below, if counted, would make it -3.
        castle->TakeDamage(2, nullptr);
        EXPECT_EQ(Number(castle), "-1");
        EXPECT_FLOAT_EQ(Fill(castle), 0);
        EXPECT_FALSE(castle->collider->enabled());
        EXPECT_TRUE(castle->CollapsePS->IsPlaying());
        castle->TakeDamage(2, nullptr);  // a fallen castle ignores damage
        EXPECT_FLOAT_EQ(castle->Health, -1);
        EXPECT_EQ(destroyed, 1);

        // The checks at 1.9 s and 2.1 s lie on both sides of the two-second delay.
        StepSeconds(1.9f);
        EXPECT_EQ(over, 0);
        EXPECT_TRUE(gm->gameStarted);
        StepSeconds(0.2f);
        EXPECT_EQ(over, 1);
        EXPECT_FALSE(gm->gameStarted);
        EXPECT_EQ(gm->battleOutcome, c.failed ? -1 : 1) << "the player's castle loses the battle";
        StepSeconds(3);
        EXPECT_EQ(over, 1) << "the delayed end runs once";
    }
}

TEST_F(Castles, HealthUpgradesAndHeals) {
    CastleHandler* castle = Ready(CharacterTeam::PlayerTeam, 100);
    gm->SetCastleHealth(150);
    castle->RefreshHealth(true);
    EXPECT_FLOAT_EQ(Fill(castle), 1);
    EXPECT_EQ(Number(castle), "150");
    EXPECT_TRUE(castle->UpgradeParticleSystem->IsPlaying());
    castle->TakeDamage(15, nullptr);
    EXPECT_NEAR(Fill(castle), 0.9f, 1e-6);

    struct Case {
        const char* name;
        void (*apply)(CastleHandler*);
        float health, max;
        bool effect;
    };
    // Each case starts from 80 of 150. Raising the maximum adds the same amount to the health: 200
    // is the new maximum itself, so +50 gives 130; 10 percent is +15, so 95 of 165. A heal of 100
    // would reach 180 and is held at 150, and a heal of 5 gives 85.
    const Case cases[] = {
        {"max by value", [](CastleHandler* c) { c->IncreaseMaxHealthByValue(200); }, 130, 200, true},
        {"max by percent", [](CastleHandler* c) { c->IncreaseMaxHealthByPercent(10); }, 95, 165, true},
        {"capped heal", [](CastleHandler* c) { c->IncreaseHealth(100, false); }, 150, 150, false},
        {"heal as upgrade", [](CastleHandler* c) { c->IncreaseHealth(5, true); }, 85, 150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one castle, so health, maximum and the canvas's total are put back
        // together. Clearing the effect keeps an earlier play from counting in this case.
        castle->Health = 80;
        castle->MaxHealth = 150;
        castle->characterCanvas->totalHealth = 150;
        castle->UpgradeParticleSystem->Clear();
        c.apply(castle);
        EXPECT_FLOAT_EQ(castle->Health, c.health);
        EXPECT_FLOAT_EQ(castle->MaxHealth, c.max);
        EXPECT_FLOAT_EQ(castle->characterCanvas->totalHealth, c.max);
        EXPECT_NEAR(Fill(castle), c.health / c.max, 1e-6);
        EXPECT_EQ(castle->UpgradeParticleSystem->IsPlaying(), c.effect);
    }
    EXPECT_EQ(Log::Count(LogLevel::Error, "Increased max health"), 1);
}

TEST_F(Castles, TheEnemyCastleKeepsItsDesignedHealthThroughThePlayersUpgrades) {
    gm->baseCastleHealth = 150;
    gm->SetCastleHealth(200);
    CastleHandler* player = Castle("PlayerCastle", CharacterTeam::PlayerTeam, {0, -8});
    CastleHandler* enemy = Castle("EnemyCastle", CharacterTeam::EnemyTeam, {0, 8});
    CastleHandler* plain = Castle("OtherEnemyCastle", CharacterTeam::EnemyTeam, {4, 8});
    enemy->designedHealth = 640;
    // The third castle, made last, has taken the manager's enemy slot, so the intended one is put
    // back before the first run.
    gm->castleHandler = player;
    gm->enemyCastle = enemy;
    Step();
    EXPECT_FLOAT_EQ(player->MaxHealth, 200);
    EXPECT_FLOAT_EQ(enemy->MaxHealth, 640);
    EXPECT_EQ(Number(enemy), "640");
    EXPECT_FLOAT_EQ(plain->MaxHealth, 200) << "a castle without designed health takes the persisted one";

    gm->UpgradeCastle(25);
    EXPECT_FLOAT_EQ(player->MaxHealth, 225);
    EXPECT_FLOAT_EQ(enemy->MaxHealth, 640);
    // Down to 600 first, so that the refresh has something to restore; 225 would mean it took the
    // player's maximum.
    enemy->TakeDamage(40, nullptr);
    enemy->RefreshHealth(false);
    EXPECT_FLOAT_EQ(enemy->Health, 640) << "a refresh gives it its own health back, not the player's";
}

TEST_F(Castles, ACastleIgnoresDamageBeforeItsFirstRun) {
    gm->baseCastleHealth = 10;
    CastleHandler* castle = Castle("EnemyCastle", CharacterTeam::EnemyTeam, {0, 0});
    // No frame has run, so the castle has not taken its health yet. The 5 must not be remembered:
    // the first run still gives the full 10.
    castle->TakeDamage(5, nullptr);
    Step();
    EXPECT_FLOAT_EQ(castle->Health, 10);
    EXPECT_TRUE(castle->isAlive());
}

TEST_F(Castles, APressBeforeTheBattleHeldIntoItMovesTheCastleOnceTheBattleStarts) {
    InputSystem input(false);
    engine.AddSystem(&input);
    GameObject* camObj = Make("Camera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = 12;
    CastleHandler* castle = Ready(CharacterTeam::PlayerTeam, 100);
    castle->canMoveObject = true;
    GiveCannon(castle);
    // Moved after the first run, so its height of -8 differs from the remembered 0 and the later
    // check can tell which of them a drag uses.
    castle->transform()->SetPosition({0, -8, 0});
    Step();  // fixedY was taken at the first run: y 0

    const float ppu = cam->PixelsPerUnit();
    const Vector2 centre(540, 960);
    input.injector = [&](Input& in) { in.InjectPointerDown(centre); };
    Step();
    input.injector = [&](Input& in) { in.InjectPointerMove(centre + Vector2(2 * ppu, 0)); };
    Step();
    EXPECT_TRUE(castle->isDragging());
    EXPECT_FLOAT_EQ(castle->transform()->Position().x, 0) << "no move before the battle";
    EXPECT_FALSE(castle->cannonAnim->GetBool("IsPressed"));

    gm->StartWave();
    // The finger is now 3 units right of the press and 100 pixels up. Measured from its place when
    // the battle began, at 2, x would be 1; the expected 3 shows that the press is the origin. The
    // upward part is dropped.
    input.injector = [&](Input& in) { in.InjectPointerMove(centre + Vector2(3 * ppu, 100)); };
    Step();
    EXPECT_NEAR(castle->transform()->Position().x, 3, 1e-3) << "x follows the finger from where it pressed";
    EXPECT_FLOAT_EQ(castle->transform()->Position().y, 0) << "y stays at the first-run height";
    EXPECT_TRUE(castle->cannonAnim->GetBool("IsPressed"));

    // The finger still stands 3 units out, but the castle is held at 1, the half range.
    castle->dragHalfRange = 1;
    Step();
    EXPECT_NEAR(castle->transform()->Position().x, 1, 1e-3) << "held on the field";

    input.injector = [&](Input& in) { in.InjectPointerUp(centre); };
    Step();
    EXPECT_FALSE(castle->isDragging());
    EXPECT_FALSE(castle->cannonAnim->GetBool("IsPressed"));
    // The input system and what the injector captures are locals of this test, so both are
    // unhooked before they go out of scope.
    input.injector = nullptr;
    engine.RemoveSystem(&input);
}

TEST_F(Castles, AtTheCapTheHeldCannonRestsAndThrowsAgainAsTroopsFall) {
    InputSystem input(false);
    engine.AddSystem(&input);
    Make("Camera")->AddComponent<Camera>()->orthographicSize = 12;
    CastleHandler* castle = Ready(CharacterTeam::PlayerTeam, 100);
    Castle("EnemyCastle", CharacterTeam::EnemyTeam, {0, 30});
    castle->canMoveObject = true;
    castle->maxTroopsOnField = 2;
    GiveCannon(castle);
    gm->StartWave();
    input.injector = [&](Input& in) { in.InjectPointerDown({540, 960}); };
    Step();
    input.injector = [&](Input& in) { in.InjectPointerMove({540, 960}); };
    Step();
    EXPECT_TRUE(castle->cannonAnim->GetBool("IsPressed"));

    std::vector<CharacterHandler*> troops;
    for (int i = 0; i < 2; ++i) {
        troops.push_back(
            Unit("troop" + std::to_string(i), CharacterTeam::PlayerTeam, {float(i), 0}, Data({3})));
        troops.back()->InitCharacter(0);
    }
    // The flag follows the number of troops only when a frame runs, so each change on the field is
    // followed by a step.
    Step();
    EXPECT_TRUE(castle->FieldFull());
    EXPECT_FALSE(castle->cannonAnim->GetBool("IsPressed")) << "full: the cannon waits under the finger";
    // 5 against 3 health fells one, leaving 1 under the cap of 2.
    troops[0]->TakeDamage(5, nullptr);
    Step();
    EXPECT_FALSE(castle->FieldFull());
    EXPECT_TRUE(castle->cannonAnim->GetBool("IsPressed")) << "a troop fell: it throws again";

    // Troops standing where cards put them never walk on: however many, they never rest the cannon,
    // or a field of them would stop the battle for good.
    for (int i = 0; i < 3; ++i) {
        CharacterHandler* standing =
            Unit("standing" + std::to_string(i), CharacterTeam::PlayerTeam, {float(i), -1}, Data({3}));
        // Set before the unit is initialised. There are now four living troops on the field but
        // just one that walks, which is still under the cap.
        standing->isCharacterMoveable = false;
        standing->InitCharacter(0);
    }
    Step();
    EXPECT_FALSE(castle->FieldFull());
    EXPECT_TRUE(castle->cannonAnim->GetBool("IsPressed"));

    // troop1 and troop2 both walk and would fill a cap of 2; 0 turns the cap off.
    castle->maxTroopsOnField = 0;
    troops.push_back(Unit("troop2", CharacterTeam::PlayerTeam, {2, 0}, Data({3})));
    troops.back()->InitCharacter(0);
    Step();
    EXPECT_TRUE(castle->cannonAnim->GetBool("IsPressed")) << "no cap: it never waits";
    input.injector = nullptr;
    engine.RemoveSystem(&input);
}

TEST_F(Castles, FloatingTextsBeyondThoseDefinedAreDroppedUntilTheyFree) {
    FloatingTextManager* texts = Texts(4);
    CastleHandler* castle = Ready(CharacterTeam::PlayerTeam, 100);
    // Six hits leave 94 of 100, so the castle stands throughout. Four hits get a text and the last
    // two find none free.
    for (int i = 0; i < 6; ++i) castle->TakeDamage(1, nullptr);
    int showing = 0;
    for (auto& t : texts->floatingtextsDefined) showing += t->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(showing, 4);
    EXPECT_TRUE(texts->floatingTets.empty());
    // Just over a second later the texts have hidden themselves and are back on the free list.
    StepSeconds(1.05f);
    EXPECT_EQ(texts->floatingTets.size(), 4u);
    for (auto& t : texts->floatingtextsDefined) EXPECT_FALSE(t->gameObject()->activeSelf());
}

}  // namespace
}  // namespace unit_tests
