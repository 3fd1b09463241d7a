#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "CoreFixture.h"
#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "core/TutorialManager.h"
#include "platform/Resources.h"
#include "platform/Text.h"

using namespace platform;
using namespace game;

namespace {

// Sits on a result panel and notes what had happened by the time the panel opened.
class PanelProbe : public Component {
    PLATFORM_COMPONENT(PanelProbe)
public:
    bool waveStoppedFirst = false;
    int opened = 0;

protected:
    void OnEnable() override {
        ++opened;
        waveStoppedFirst = Log::Contains("Wave stopped abruptly.");
    }
};

class GameManagerTest : public core_tests::CoreWorld {
protected:
    GameManagerTest() {
        gm = Make("GameManager")->AddComponent<GameManager>();
        gm->baseCastleHealth = 100;
        gm->baseMeatRate = 1;
        gm->baseMGridIndex = 4;
    }

    // The three components the upgrades refresh, pointed at by the game manager.
    std::tuple<CastleHandler*, TroopLoader*, GridContainer*> WireUpgradeOwners() {
        auto* castle = Make("PlayerCastle")->AddComponent<CastleHandler>();
        auto* loader = Make("TroopLoader")->AddComponent<TroopLoader>();
        auto* grid = Make("Grid")->AddComponent<GridContainer>();
        gm->castleHandler = castle;
        gm->TroopsLoader = loader;
        gm->GridContainer = grid;
        return {castle, loader, grid};
    }

    // The canvas with its start panel, tutorial control and two result panels, all hidden.
    CanvasData* MakeCanvas() {
        canvas = Make("Canvas")->AddComponent<CanvasData>();
        canvas->StartUI = Hidden("StartUI");
        canvas->tutorialButton = Hidden("TutorialButton");
        canvas->FailPanel = MakePanel<FailPanel>("FailPanel", failProbe);
        canvas->WinPanel = MakePanel<WinPanel>("WinPanel", winProbe);
        return canvas;
    }
    GameObject* Hidden(const char* name) {
        GameObject* o = Make(name);
        o->SetActive(false);
        return o;
    }
    template <class P>
    P* MakePanel(const char* name, PanelProbe*& probe) {
        GameObject* o = Hidden(name);
        auto* panel = o->AddComponent<P>();
        panel->CoinsCollectedText = Make("Coins", o->transform())->AddComponent<Text>();
        probe = o->AddComponent<PanelProbe>();
        return panel;
    }

    GameManager* gm = nullptr;
    CanvasData* canvas = nullptr;
    PanelProbe* failProbe = nullptr;
    PanelProbe* winProbe = nullptr;
};

TEST_F(GameManagerTest, FirstRunShowsTheStartPanel) {
    MakeCanvas();
    Step();
    EXPECT_TRUE(canvas->StartUI->activeSelf());
}

TEST_F(GameManagerTest, FirstBattleWaitsForTheTutorialControl) {
    MakeCanvas();
    Step();
    int started = 0;
    gm->OnGameStarted.AddListener([&] { ++started; });

    gm->StartBattle();
    EXPECT_FALSE(gm->gameStarted);
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(canvas->tutorialButton->activeSelf());
    EXPECT_EQ(store.GetInt("TutorialIndex", -1), 1);  // raised before the press
    EXPECT_TRUE(canvas->StartUI->activeSelf());

    canvas->OnTutorialPressed();
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(canvas->StartUI->activeSelf());
}

TEST_F(GameManagerTest, LaterBattlesStartAtOnce) {
    MakeCanvas();
    store.SetInt("TutorialIndex", 1);
    Step();
    gm->StartBattle();
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_FALSE(canvas->tutorialButton->activeSelf());
    EXPECT_EQ(store.GetInt("TutorialIndex", -1), 1);
}

TEST_F(GameManagerTest, StartWaveRaisesBeforeTheBattleCountsAsStartedAndCountsKills) {
    MakeCanvas();
    gm->waveManager = Make("Waves")->AddComponent<WaveManager>();
    Step();
    std::vector<bool> seen;
    gm->OnGameStarted.AddListener([&] { seen.push_back(gm->gameStarted); });
    gm->StartWave();
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_TRUE(gm->gameStarted);

    gm->OnZombiesDied.Raise(nullptr);
    gm->OnZombiesDied.Raise(nullptr);
    EXPECT_EQ(gm->netZombiesKilled, 2);
}

struct BattleEnd {
    bool playerCastleDestroyed;
    const char* panel;
};

TEST_F(GameManagerTest, BattleOverStopsTheWaveThenOpensThePanelThenRaisesGameOver) {
    for (BattleEnd c : {BattleEnd{true, "FailPanel"}, BattleEnd{false, "WinPanel"}}) {
        SCOPED_TRACE(c.panel);
        Log::Clear();
        store.SetInt("TutorialIndex", 1);
        gm = Make("GameManager")->AddComponent<GameManager>();
        MakeCanvas();
        gm->waveManager = Make("Waves")->AddComponent<WaveManager>();
        gm->waveManager->waves = {Wave{.numberOfZombies = 1, .delayBeforeStart = 3}};
        Step();
        gm->StartBattle();
        for (int i = 0; i < 7; ++i) gm->OnZombiesDied.Raise(nullptr);

        PanelProbe* shown = c.playerCastleDestroyed ? failProbe : winProbe;
        PanelProbe* other = c.playerCastleDestroyed ? winProbe : failProbe;
        bool panelOpenAtGameOver = false;
        gm->OnGameOver.AddListener([&] { panelOpenAtGameOver = shown->opened == 1; });

        gm->BattleOver(c.playerCastleDestroyed);
        EXPECT_FALSE(gm->gameStarted);
        EXPECT_TRUE(shown->waveStoppedFirst);
        EXPECT_TRUE(panelOpenAtGameOver);
        EXPECT_EQ(other->opened, 0);
        Text* coins = shown->gameObject()->transform()->GetChild(0)->gameObject()->GetComponent<Text>();
        EXPECT_EQ(coins->text, "14");

        // Kills after the end still count; the panel has already taken its value.
        gm->OnZombiesDied.Raise(nullptr);
        EXPECT_EQ(gm->netZombiesKilled, 8);
        EXPECT_EQ(coins->text, "14");
    }
}

TEST_F(GameManagerTest, PersistedUpgradesAccumulateAndRefreshTheirOwners) {
    auto [castle, loader, grid] = WireUpgradeOwners();

    store.SetInt("CastleHealth", 150);
    gm->UpgradeCastle(25);
    EXPECT_EQ(store.GetInt("CastleHealth", -1), 175);
    EXPECT_EQ(castle->Health, 175.f);
    EXPECT_EQ(castle->MaxHealth, 175.f);

    gm->UpgradeMeatRate(0.5f);
    EXPECT_FLOAT_EQ(store.GetFloat("MeatRate", -1), 1.5f);
    gm->UpgradeMeatRate(0.5f);
    EXPECT_FLOAT_EQ(store.GetFloat("MeatRate", -1), 2.f);
    EXPECT_FLOAT_EQ(loader->meatrate, 2.f);

    gm->UpgradeGrids();
    EXPECT_EQ(store.GetInt("GridIndex", -1), 5);
    EXPECT_EQ(grid->LastGridIndex, 5);
}

TEST_F(GameManagerTest, PersistedValuesFallBackToTheBaseValues) {
    EXPECT_EQ(gm->CastleHealth(), 100);
    EXPECT_FLOAT_EQ(gm->MeatRate(), 1.f);
    EXPECT_EQ(gm->GridIndex(), 4);
    EXPECT_FALSE(store.HasKey("CastleHealth"));

    auto [castle, loader, grid] = WireUpgradeOwners();
    store.SetInt("CastleHealth", 300);
    gm->ChacheSettingsValues();
    EXPECT_EQ(castle->MaxHealth, 300.f);
    EXPECT_FLOAT_EQ(loader->meatrate, 1.f);
    EXPECT_EQ(grid->LastGridIndex, 4);
}

TEST_F(GameManagerTest, RegistriesIgnoreDuplicatesAndStrangers) {
    auto* a = Make("a")->AddComponent<CharacterHandler>();
    auto* b = Make("b")->AddComponent<CharacterHandler>();
    gm->AddItemToActivePlayerList(a);
    gm->AddItemToActivePlayerList(a);
    gm->AddItemToActivePlayerList(b);
    gm->AddItemToActiveEnemyList(b);
    ASSERT_EQ(gm->activePlayers.size(), 2u);
    EXPECT_EQ(gm->activePlayers[0].get(), a);

    gm->RemoveItemFromActiveEnemyList(a);
    EXPECT_EQ(gm->activeEnemies.size(), 1u);
    gm->RemoveItemFromActivePlayerList(a);
    ASSERT_EQ(gm->activePlayers.size(), 1u);
    EXPECT_EQ(gm->activePlayers[0].get(), b);
}

TEST_F(GameManagerTest, GameDataComesFromTheResourcesByName) {
    EXPECT_EQ(gm->gameData(), nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Error, "GameData not found in Resources!"), 1);

    Resources::Register<GameData>("GameData", std::make_shared<GameData>(GameData{250, 8}));
    GameData* data = gm->gameData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->defaultCoins, 250);
    EXPECT_EQ(data->DefaultMeat, 8);
    Resources::Unregister("GameData");
}

}  // namespace
