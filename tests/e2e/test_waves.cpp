#include <gtest/gtest.h>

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

}  // namespace
}  // namespace e2e
