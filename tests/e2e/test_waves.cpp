#include <gtest/gtest.h>

#include <algorithm>

#include "content/GameContent.h"
#include "core/CanvasData.h"
#include "core/Data.h"
#include "e2e/BattleKit.h"
#include "platform/RectTransform.h"
#include "platform/Services.h"
#include "platform/TweenSystem.h"
#include "platform/UI.h"
#include "units/CastleHandler.h"
#include "waves/GateMultiplier.h"
#include "waves/WaveManager.h"

namespace e2e {
namespace {

// The shipped game in-process: every level as the app builds it, with its screen interface.
class Levels : public Battle {
protected:
    Levels() {
        engine.AddSystem(&tweens);
        engine.AddSystem(&ui);
        Services::SetEventsPath(::testing::TempDir() + "waves_e2e_events.jsonl");
        GateMultiplier::ResetTotalCopies();
        ok = loaded && LoadGameContent(engine, testing_support::ContentDir());
    }
    ~Levels() override { Services::SetEventsPath({}); }

    void Open(int level) {
        engine.LoadSceneNow(level);
        Step();
        gm = GameManager::Instance();
        waves = scene().FindObjectOfType<WaveManager>();
        gm->OnGameOver.AddListener([this] { ++gameOvers; });
    }

    // A tap on the start control, as a finger gives it.
    void PressStart() {
        const CanvasData* canvas = CanvasData::Instance();
        GameObject* button = canvas && canvas->StartButton ? canvas->StartButton->gameObject() : nullptr;
        ASSERT_TRUE(button && button->activeInHierarchy());
        const Vector2 at = RectTransform::FrameOf(button).rect.Centre();
        input.injector = [at](Input& in) { in.InjectPointerDown(at); };
        Step();
        input.injector = [at](Input& in) { in.InjectPointerUp(at); };
        Step();
        input.injector = nullptr;
    }

    TweenSystem tweens;
    UISystem ui;
    bool ok = false;
    WaveManager* waves = nullptr;
};

TEST_F(Levels, APlayerWhoPressesStartAndThenDoesNothingLosesTheFirstAndTheLastLevel) {
    ASSERT_TRUE(ok);
    for (int level : {1, 10}) {
        SCOPED_TRACE(level);
        gameOvers = 0;
        Open(level);
        ASSERT_TRUE(gm && waves);
        PressStart();
        ASSERT_TRUE(gm->gameStarted) << "the start control began the battle";
        ASSERT_TRUE(RunUntil(120, [&] { return gameOvers > 0; })) << "the battle never ended";
        EXPECT_EQ(gm->battleOutcome, -1);
        EXPECT_GE(waves->ZombiesSpawnedThisWave(), 1) << "lost to the wave's zombies";
        EXPECT_EQ(CannonAnimEvents::TotalThrown(), 0);
        StepSeconds(3);
        EXPECT_EQ(gameOvers, 1) << "lost once";
    }
}

TEST_F(Levels, AHeldFirstLevelClearsAWaveAndItsGatesMultiplyTheThrownTroops) {
    ASSERT_TRUE(ok);
    Open(1);
    gm->StartBattle();
    // The finger goes down once the start panel has gone: the panel's veil takes presses.
    Hold(true);
    ASSERT_TRUE(RunUntil(120, [&] { return gameOvers > 0; }));
    EXPECT_EQ(gm->battleOutcome, 1);
    EXPECT_GE(waves->WavesCleared(), 1);
    EXPECT_GT(GateMultiplier::TotalCopies(), CannonAnimEvents::TotalThrown()) << "x2 and x3 gates";
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
}

TEST_F(Levels, ALongHeldBattleOnCastlesThatCannotFallKeepsTheFieldAndTheSceneBounded) {
    ASSERT_TRUE(ok);
    Open(1);
    auto* mine = dynamic_cast<CastleHandler*>(gm->castleHandler.get());
    auto* theirs = dynamic_cast<CastleHandler*>(gm->enemyCastle.get());
    ASSERT_TRUE(mine && theirs);
    ASSERT_GT(mine->maxTroopsOnField, 0) << "the shipped cannon has a cap";
    for (CastleHandler* c : {mine, theirs}) c->Health = c->MaxHealth = 1e9f;
    gm->StartBattle();
    Hold(true);
    // The field fills up within the first minute and the cannon rests; fallen troops and spent shots
    // come back out of their pools, so the scene holds what it had however long the finger stays down.
    int mostTroops = 0, objectsAtMinute = 0, mostObjects = 0;
    for (int second = 1; second <= 150; ++second) {
        StepSeconds(1);
        mostTroops = std::max(mostTroops, static_cast<int>(gm->activePlayers.size()));
        if (second == 60) objectsAtMinute = scene().ObjectCount();
        if (second > 60) mostObjects = std::max(mostObjects, scene().ObjectCount());
    }
    EXPECT_EQ(gameOvers, 0) << "neither castle fell";
    EXPECT_TRUE(mine->FieldFull()) << "the cannon rests under the finger";
    // Gates still multiply the throws on their way when the field fills, so a few pass the cap.
    EXPECT_LE(mostTroops, mine->maxTroopsOnField + mine->maxTroopsOnField / 4);
    EXPECT_LE(mostObjects, objectsAtMinute + objectsAtMinute / 20) << "the scene stopped growing";
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
}

}  // namespace
}  // namespace e2e
