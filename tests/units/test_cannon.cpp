/*
 * Checks the cannon's throw together with the object pool it draws from: where the troop lands,
 * what state it is in, and what it keeps when the same object is handed out again. The fixture
 * registers one inactive gunner as the template of a Shooter pool and steps once to fill it. Tests
 * then throw, make the troop leave by death, merge or retirement, and throw again. The pool's
 * active and inactive lists show where the object is in this cycle.
 */
#include <gtest/gtest.h>

#include "platform/SpriteRenderer.h"
#include "pooling/ObjectPoolHandler.h"
#include "presentation/audiomanager.h"
#include "units/CannonAnimEvents.h"
#include "units/UnitKit.h"

namespace unit_tests {
namespace {

class Cannon : public UnitWorld {
protected:
    Cannon() {
        audio.LoadClips(testing_support::ContentDir() + "/sounds.json");
        Audio::SetCurrent(&audio);
        GameObject* managers = Make("Sound");
        sounds = managers->AddComponent<audiomanager>();
        // The cannon and the troop's weapon get different clips, so a test can tell whose shot was
        // played.
        sounds->FireSound = {"pistol"};
        sounds->BowSound = {"bow"};

        // The Shooter pool's template: a troop at level 0 of three, with a sprite that can flash.
        ShooterHandler* troop = Unit<ShooterHandler>("Gunner", CharacterTeam::PlayerTeam, {0, 0},
                                                     Data({5, 7, 9}), CombatType::Shooter);
        troop->shootableType = WeaponType::Bow;
        troop->spriteRenderersForMaterials.emplace_back(
            Make("Gunner/Body", troop->transform())->AddComponent<SpriteRenderer>());
        // Switched off so that the template itself stays out of the battle.
        troop->gameObject()->SetActive(false);
        PoolData pool;
        pool.objectTemplate = troop->gameObject();
        pool.objectPoolType = ObjectPoolTypes::Shooter;
        // One object is enough to force reuse: once it is returned, the next throw has to take it
        // again. A throw while it is out makes the pool grow.
        pool.count = 1;
        Make("Pools")->AddComponent<ObjectPoolHandler>()->poolData.push_back(pool);

        GameObject* barrel = Make("Cannon");
        cannon = barrel->AddComponent<CannonAnimEvents>();
        GameObject* spawn = Make("SpawnPoint", barrel->transform());
        spawn->transform()->SetPosition({1.5f, -3, 0});
        cannon->SpawnPoint = spawn->transform();
        Step();  // the pool fills
    }

    Audio audio;
    audiomanager* sounds = nullptr;
    CannonAnimEvents* cannon = nullptr;
};

TEST_F(Cannon, AThrowPutsAFreshLevelZeroTroopAtTheSpawnPointWithAShot) {
    PoolData& pool = ObjectPoolHandler::Instance()->poolData[0];
    ASSERT_EQ(pool.inActiveObjects.size(), 1u);
    // The idle troop, as a used one might be left: somewhere else, flashing.
    GameObject* idle = pool.inActiveObjects.front().get();
    idle->transform()->SetPosition({9, 9, 0});
    auto* troop = idle->GetComponent<CharacterHandler>();
    SpriteRenderer* body = troop->spriteRenderersForMaterials[0].get();
    ASSERT_NE(body, nullptr);
    body->SetMaterialKeyword("HITEFFECT_ON", true);
    // The total is static and carries over from earlier tests in the same process, so only the
    // difference counts; thrownCount belongs to this cannon and starts at 0.
    const int thrownBefore = CannonAnimEvents::TotalThrown();

    // No frame runs between this and the checks, so placing, initialising, clearing the flash and
    // playing the sound must all happen within the call. Health 5 is level 0 of {5, 7, 9}.
    cannon->ThrowCharacter();
    EXPECT_TRUE(idle->activeSelf());
    EXPECT_EQ(pool.activeObjects.size(), 1u);
    EXPECT_EQ(troop->transform()->Position(), Vector3(1.5f, -3, 0));
    EXPECT_TRUE(troop->Initialized());
    EXPECT_EQ(troop->CharacterLevel, 0);
    EXPECT_FLOAT_EQ(troop->Health(), 5);
    EXPECT_FLOAT_EQ(troop->TotalHealth(), 5);
    EXPECT_TRUE(troop->canMultiply);
    EXPECT_FALSE(body->IsKeywordEnabled("HITEFFECT_ON"));
    EXPECT_EQ(audio.PlayCount("pistol"), 1) << "the cannon's shot, whatever the troop carries";
    EXPECT_EQ(audio.PlayCount("bow"), 0);
    EXPECT_EQ(cannon->thrownCount, 1);
    EXPECT_EQ(CannonAnimEvents::TotalThrown(), thrownBefore + 1);
}

TEST_F(Cannon, AFallenTroopGoesBackToItsPoolAndTheNextThrowGivesItAFreshLife) {
    StartBattle();
    PoolData& pool = ObjectPoolHandler::Instance()->poolData[0];
    cannon->ThrowCharacter();
    auto* troop = pool.activeObjects.front()->GetComponent<CharacterHandler>();
    auto* zombie = Unit("z", CharacterTeam::EnemyTeam, {30, 30}, Data({3}));
    // Counted after the zombie is made, so that only a newly made object could raise it later.
    const int objects = scene().ObjectCount();
    troop->OpponentEnteredInSight(zombie);
    troop->TakeDamage(100, nullptr);
    ASSERT_FALSE(troop->IsCharacterAlive());
    EXPECT_FALSE(troop->detectionSensor->gameObject()->activeSelf());
    // The extra 0.05 s is three frames of 1/60 s, enough to get past the end of the corpse time.
    StepSeconds(troop->corpseSeconds + 0.05f);
    EXPECT_FALSE(troop->gameObject()->activeSelf());
    EXPECT_TRUE(pool.activeObjects.empty());
    ASSERT_EQ(pool.inActiveObjects.size(), 1u);
    EXPECT_EQ(pool.inActiveObjects.front().get(), troop->gameObject()) << "back in its pool";

    cannon->ThrowCharacter();
    ASSERT_EQ(pool.activeObjects.size(), 1u);
    EXPECT_EQ(pool.activeObjects.front().get(), troop->gameObject()) << "the same object, again";
    EXPECT_EQ(scene().ObjectCount(), objects) << "nothing new made";
    EXPECT_TRUE(troop->IsCharacterAlive());
    EXPECT_FLOAT_EQ(troop->Health(), 5);
    EXPECT_TRUE(troop->characterCollider->enabled());
    EXPECT_TRUE(troop->detectionSensor->gameObject()->activeSelf()) << "it sees again";
    EXPECT_TRUE(troop->characterCanvas->gameObject()->activeSelf());
    EXPECT_TRUE(troop->opponentsInSight.empty()) << "nothing from its last life";
    EXPECT_EQ(gm->activePlayers.size(), 1u);

    // A merge takes the absorbed troop off the field at once, into its pool.
    cannon->ThrowCharacter();
    // The pool's one object is in use, so this throw adds a second, found at the back of the
    // active list.
    ASSERT_EQ(pool.activeObjects.size(), 2u);
    auto* other = pool.activeObjects.back()->GetComponent<CharacterHandler>();
    troop->UpgradeCharacter(other);
    EXPECT_EQ(pool.inActiveObjects.size(), 1u);
    EXPECT_EQ(pool.inActiveObjects.front().get(), other->gameObject());
}

// A troop that leaves the field alive (absorbed by a merge, or retired) while it has a foe: the same
// object handed out again walks to the enemy castle and does not stop when that old foe falls.
TEST_F(Cannon, ATroopHandedOutAgainAfterAMergeOrARetirementKeepsNothingOfItsLastFoe) {
    Castle("EnemyCastle", CharacterTeam::EnemyTeam, {0, 12});
    StartBattle();
    PoolData& pool = ObjectPoolHandler::Instance()->poolData[0];
    for (const bool merged : {true, false}) {
        SCOPED_TRACE(merged ? "merge" : "retirement");
        cannon->ThrowCharacter();
        auto* troop = pool.activeObjects.back()->GetComponent<CharacterHandler>();
        auto* zombie = Unit("z", CharacterTeam::EnemyTeam, {4, 4}, Data({3}));
        zombie->InitCharacter(0);
        troop->TakeDamage(1, zombie);  // adopts the zombie as its foe
        // The target is held as an IDamagable, so the cast makes both sides pointers to that base.
        ASSERT_EQ(troop->currentTargetTransform.get(), static_cast<IDamagable*>(zombie));
        if (merged) {
            cannon->ThrowCharacter();
            pool.activeObjects.back()->GetComponent<CharacterHandler>()->UpgradeCharacter(troop);
        } else {
            troop->RetireIfIdle();
            StepSeconds(troop->retireSeconds + 0.05f);  // its fade
        }
        // Inactive means it is back among the idle objects. The loop below relies on that: it
        // throws until this troop reaches the front, so any that went idle earlier are used up
        // first.
        ASSERT_FALSE(troop->gameObject()->activeSelf());

        // The pool hands out its longest idle first.
        while (pool.inActiveObjects.front().get() != troop->gameObject()) cannon->ThrowCharacter();
        cannon->ThrowCharacter();
        ASSERT_EQ(pool.activeObjects.back().get(), troop->gameObject()) << "the same object, again";
        EXPECT_EQ(troop->currentTargetTransform.get(), static_cast<IDamagable*>(gm->enemyCastle.get()));
        EXPECT_EQ(troop->opponentTransform.get(), nullptr);
        EXPECT_EQ(troop->aiAgent->destination(), Vector2(0, 12));
        // The foe has 3 health, so 10 fells it.
        zombie->TakeDamage(10, nullptr);
        EXPECT_GT(troop->aiAgent->speed, 0) << "its old foe's fall does not stop it";
        // A copy, because retiring takes troops out of the active list. Emptying the field here
        // keeps the first round's troops from standing in the second.
        const auto onField = pool.activeObjects;
        for (const auto& o : onField) o->GetComponent<CharacterHandler>()->RetireIfIdle();
        StepSeconds(troop->retireSeconds + 0.05f);
    }
}

TEST_F(Cannon, WithoutAShooterPoolNothingIsThrown) {
    // The pool is retyped after it was filled, so the throw has to look for the type at the moment
    // it is made. With no match it ends before the counter and the sound.
    ObjectPoolHandler::Instance()->poolData[0].objectPoolType = ObjectPoolTypes::Zombie;
    cannon->ThrowCharacter();
    EXPECT_EQ(cannon->thrownCount, 0);
    EXPECT_EQ(audio.PlayCount(), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error, "no pool for type Shooter"), 1);
}

}  // namespace
}  // namespace unit_tests
