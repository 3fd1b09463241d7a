/*
 * Checks the game manager and the canvas through the order of their effects. Fake partners write a
 * line into one shared list whenever they are called, often with the manager's state at that
 * moment, so comparing the list proves both the order of calls and what had already changed. The
 * fixture points the list at its own vector and builds a manager with known base values; each test
 * then wires up just the partners it needs. Stored values go through the in-memory settings store
 * of the base fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "core/TutorialManager.h"
#include "platform/Format.h"
#include "platform/Resources.h"

using namespace platform;
using namespace game;

namespace {

// The game manager's partners from higher folders, reduced to what it calls: each notes its calls,
// with what the game manager showed at that moment, in one list the test reads.
std::vector<std::string>* g_calls = nullptr;
// Lines are dropped while no list is set, so a fake called outside a test's lifetime writes
// nowhere.
void Note(const std::string& call) {
    if (g_calls) g_calls->push_back(call);
}
// Dereferences the instance unchecked, so a GameManager must exist before a fake that reports its
// state is called.
const GameManager& Gm() {
    return *GameManager::Instance();
}
std::string Flag(bool b) {
    return b ? "true" : "false";
}

class FakeCastle : public Component, public ICastle {
    PLATFORM_COMPONENT(FakeCastle)
public:
    platform::Transform* Transform() const override { return transform(); }
    void TakeDamage(float, CharacterHandler*) override {}
    // The health is read back through the manager during the call. A refresh made before the new
    // sum was stored would therefore record the old number.
    void RefreshHealth(bool upgraded) override {
        Note("castle.RefreshHealth(" + Flag(upgraded) + ") at " + std::to_string(Gm().CastleHealth()));
    }
    void IncreaseHealth(float, bool) override {}
    void IncreaseMaxHealthByValue(float) override {}
    float GetMaxHealth() const override { return 0; }
    float GetHealth() const override { return 0; }
};

class FakeLoader : public Component, public ITroopLoader {
    PLATFORM_COMPONENT(FakeLoader)
public:
    void RefreshMeatRate(bool upgraded) override {
        Note("loader.RefreshMeatRate(" + Flag(upgraded) + ") at " + FormatFloat(Gm().MeatRate()));
    }
    void IncreaseMeat(int) override {}
};

class FakeGrid : public Component, public IGrid {
    PLATFORM_COMPONENT(FakeGrid)
public:
    int CellCount() const override { return 10; }
    void RefreshGrids(bool upgraded) override {
        Note("grid.RefreshGrids(" + Flag(upgraded) + ") at " + std::to_string(Gm().GridIndex()));
    }
};

// The start and stop calls record gameStarted, which shows on which side of the call the manager
// changes its flag. The remaining answers are fixed: three waves, none started.
class FakeWaves : public Component, public IWaves {
    PLATFORM_COMPONENT(FakeWaves)
public:
    void StartNextWave() override { Note("waves.StartNextWave, gameStarted " + Flag(Gm().gameStarted)); }
    void StopCurrentWave() override { Note("waves.StopCurrentWave, gameStarted " + Flag(Gm().gameStarted)); }
    int WavesCount() const override { return 3; }
    int CurrentWave() const override { return 0; }
    int WavesStarted() const override { return 0; }
    float WaveProgress() const override { return 0; }
    Event<>& GetOnWaveOver() override { return over; }
    Event<>& GetOnWaveProgressed() override { return progressed; }
    Event<>& GetOnWaveStarted() override { return started; }
    Event<> over, progressed, started;
};

class FakePanel : public Component, public IResultPanel {
    PLATFORM_COMPONENT(FakePanel)
public:
    // One class stands in for both result panels, and the object's name in the line tells which of
    // them was opened.
    void Initialize(int zombiesCount) override {
        Note(gameObject()->name + ".Initialize(" + std::to_string(zombiesCount) + ")");
    }
};

class FakeParams : public Component, public IParameters {
    PLATFORM_COMPONENT(FakeParams)
public:
    void InitializeParameters() override { Note("params.InitializeParameters"); }
};

class FakeDisplay : public Component, public IWaveDisplay {
    PLATFORM_COMPONENT(FakeDisplay)
public:
    // Looks at the start panel during the call, so the line shows whether binding the waves came
    // before or after the panel was shown. A null wave source is recorded as "none".
    void InitializeUIs(IWaves* k) override {
        const GameObject* start = CanvasData::Instance()->StartUI.get();
        Note(std::string("display.InitializeUIs(") + (k ? "waves" : "none") + "), start panel " +
             (start && start->activeSelf() ? "shown" : "hidden"));
    }
};

class FakeOffer : public Component, public IPowerupOffer {
    PLATFORM_COMPONENT(FakeOffer)
public:
    // The number of choices reported to the canvas. A test sets it to 0 to get a panel that has
    // nothing to offer.
    int size = 3;
    void Init() override { Note(std::string("offer.Init, shown ") + Flag(gameObject()->activeSelf())); }
    int OfferSize() const override { return size; }
};

// Does nothing; the registry test needs just distinct IUnit addresses to add and remove.
class FakeUnit : public Component, public IUnit {
    PLATFORM_COMPONENT(FakeUnit)
public:
    platform::Transform* Transform() const override { return transform(); }
    void TakeDamage(float, CharacterHandler*) override {}
    float Health() const override { return 0; }
    float TotalHealth() const override { return 0; }
    void IncreaseHealth(float) override {}
    void ChangeCurrentHealth(float) override {}
    void ChangeTotalHealth(float) override {}
};

class GameManagerTest : public core_tests::CoreWorld {
protected:
    GameManagerTest() {
        // The list lives in the fixture and the pointer is global, so the destructor has to clear
        // it before the vector is gone.
        g_calls = &calls;
        gm = Make("GameManager")->AddComponent<GameManager>();
        // These bases are what the manager reads while nothing is stored. They differ from one
        // another, so a mixed-up value shows in the recorded lines.
        gm->baseCastleHealth = 100;
        gm->baseMeatRate = 1;
        gm->baseMGridIndex = 4;
    }
    ~GameManagerTest() override { g_calls = nullptr; }

    // The three components the upgrades refresh, pointed at by the game manager.
    void WireUpgradeOwners() {
        gm->castleHandler = Make("PlayerCastle")->AddComponent<FakeCastle>();
        gm->TroopsLoader = Make("TroopLoader")->AddComponent<FakeLoader>();
        gm->GridContainer = Make("Grid")->AddComponent<FakeGrid>();
    }

    // The canvas with its start panel, tutorial control and two result panels, all hidden.
    CanvasData* MakeCanvas() {
        canvas = Make("Canvas")->AddComponent<CanvasData>();
        canvas->StartUI = Hidden("StartUI");
        canvas->tutorialPanel = Hidden("Tutorial");
        // The button is a child of the tutorial panel, so it is not active in the scene until that
        // panel is.
        canvas->tutorialButton = Make("GotIt", canvas->tutorialPanel->transform())->AddComponent<Button>();
        canvas->FailPanel = Hidden("FailPanel")->AddComponent<FakePanel>();
        canvas->WinPanel = Hidden("WinPanel")->AddComponent<FakePanel>();
        return canvas;
    }
    GameObject* Hidden(const char* name) {
        GameObject* o = Make(name);
        // Panels begin inactive, so a later activeSelf of true must come from the code under test.
        o->SetActive(false);
        return o;
    }

    std::vector<std::string> calls;
    GameManager* gm = nullptr;
    CanvasData* canvas = nullptr;
};

TEST_F(GameManagerTest, FirstRunBindsTheWaveDisplayShowsTheStartPanelThenSetsUpTheParameters) {
    MakeCanvas();
    canvas->WavesUI = Make("WavesUI")->AddComponent<FakeDisplay>();
    gm->waveManager = Make("Waves")->AddComponent<FakeWaves>();
    gm->playerParams = Make("Params")->AddComponent<FakeParams>();
    Step();
    EXPECT_TRUE(canvas->StartUI->activeSelf());
    // The display saw the panel hidden although it is shown by the end of the step, so binding
    // comes first. Castle, loader and grid are not wired here and add no lines.
    EXPECT_EQ(calls, (std::vector<std::string>{"display.InitializeUIs(waves), start panel hidden",
                                               "params.InitializeParameters"}));
}

TEST_F(GameManagerTest, TheOfferIsFilledBeforeItIsShown) {
    MakeCanvas();
    GameObject* offer = Hidden("Offer");
    canvas->powerupContainer = offer->AddComponent<FakeOffer>();
    canvas->InitializePowerupContainer();
    // Init ran while the panel was still inactive, so a player cannot see an offer whose choices
    // are not yet drawn.
    EXPECT_EQ(calls, std::vector<std::string>{"offer.Init, shown false"});
    EXPECT_TRUE(offer->activeSelf());
    canvas->InitializePowerupContainer();
    EXPECT_EQ(calls.size(), 1u) << "an open offer is not drawn again";
}

// A canvas without an offer panel and a panel of size 0 must behave alike: nothing opens, and
// after NextWavePause the next wave is started.
TEST_F(GameManagerTest, WithNothingToOfferTheNextWaveStartsOnItsOwn) {
    for (bool withPanel : {false, true}) {
        SCOPED_TRACE(withPanel ? "an empty offer" : "no offer panel");
        calls.clear();
        MakeCanvas();
        gm->waveManager = Make("Waves")->AddComponent<FakeWaves>();
        GameObject* offer = Hidden("Offer");
        if (withPanel) {
            auto* fake = offer->AddComponent<FakeOffer>();
            fake->size = 0;
            canvas->powerupContainer = fake;
        }
        gm->gameStarted = true;
        canvas->InitializePowerupContainer();
        // The second request falls within the pause of the first. It must not queue another start,
        // or the count below would be 2.
        canvas->InitializePowerupContainer();
        EXPECT_FALSE(offer->activeSelf());
        // The extra 0.1 s carries the clock past the pause, so the result does not hang on the
        // exact frame at which it ends.
        StepSeconds(CanvasData::NextWavePause + 0.1f);
        const auto started = std::count(calls.begin(), calls.end(), "waves.StartNextWave, gameStarted true");
        EXPECT_EQ(started, 1);
    }
}

// With no TutorialIndex stored, StartBattle shows the tutorial instead of starting. The press on
// its button is what sets gameStarted and raises OnGameStarted.
TEST_F(GameManagerTest, FirstBattleWaitsForTheTutorialControl) {
    MakeCanvas();
    Step();
    int started = 0;
    gm->OnGameStarted.AddListener([&] { ++started; });

    gm->StartBattle();
    EXPECT_FALSE(gm->gameStarted);
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(canvas->TutorialShowing());
    // The store already holds 1 while the panel is open, so a player who quits at this point does
    // not get the tutorial again.
    EXPECT_EQ(store.GetInt("TutorialIndex", -1), 1);  // raised before the press
    EXPECT_FALSE(canvas->StartUI->activeSelf()) << "the control shows alone";

    canvas->tutorialButton->onClick.Raise();
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(canvas->TutorialShowing());
    EXPECT_FALSE(canvas->tutorialPanel->activeSelf());
    canvas->tutorialButton->onClick.Raise();
    EXPECT_EQ(started, 1) << "a second press starts nothing";
}

TEST_F(GameManagerTest, LaterBattlesStartAtOnce) {
    MakeCanvas();
    // An index of 1 marks the tutorial as seen, and starting the battle leaves it at 1.
    store.SetInt("TutorialIndex", 1);
    Step();
    gm->StartBattle();
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_FALSE(canvas->TutorialShowing());
    EXPECT_EQ(store.GetInt("TutorialIndex", -1), 1);
}

TEST_F(GameManagerTest, StartWaveRaisesThenStartsTheWaveThenCountsAsStartedAndCountsKills) {
    MakeCanvas();
    gm->waveManager = Make("Waves")->AddComponent<FakeWaves>();
    Step();
    // The listener writes into the same list as the fake waves, which puts the event and the wave
    // start in one order.
    gm->OnGameStarted.AddListener([&] { Note("OnGameStarted, gameStarted " + Flag(gm->gameStarted)); });
    gm->StartWave();
    // Both lines say false: listeners and the wave manager run before gameStarted is set, so code
    // they reach cannot rely on the flag yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"OnGameStarted, gameStarted false",
                                               "waves.StartNextWave, gameStarted false"}));
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_FALSE(canvas->StartUI->activeSelf());

    // The count goes by raises of the event and not by units, so the same null argument twice
    // gives 2.
    gm->OnZombiesDied.Raise(nullptr);
    gm->OnZombiesDied.Raise(nullptr);
    EXPECT_EQ(gm->netZombiesKilled, 2);
}

TEST_F(GameManagerTest, BattleOverStopsTheWaveThenOpensThePanelThenRaisesGameOver) {
    for (bool playerCastleDestroyed : {true, false}) {
        const std::string panel = playerCastleDestroyed ? "FailPanel" : "WinPanel";
        SCOPED_TRACE(panel);
        // Marks the tutorial as seen; otherwise StartBattle would wait for the button and the
        // kills below would come before the battle.
        store.SetInt("TutorialIndex", 1);
        // A new manager per pass starts from an undecided battle and a count of zero, so the
        // second pass also ends on 7 kills and not 14.
        gm = Make("GameManager")->AddComponent<GameManager>();
        MakeCanvas();
        gm->waveManager = Make("Waves")->AddComponent<FakeWaves>();
        Step();
        gm->StartBattle();
        for (int i = 0; i < 7; ++i) gm->OnZombiesDied.Raise(nullptr);
        gm->OnGameOver.AddListener([&] { Note("OnGameOver"); });
        // Drops the lines from starting the battle, leaving just what BattleOver causes.
        calls.clear();

        gm->BattleOver(playerCastleDestroyed);
        // gameStarted is already false when the wave is told to stop. OnGameOver comes last, so
        // its listeners find the panel already set up with the 7 kills.
        EXPECT_EQ(calls, (std::vector<std::string>{"waves.StopCurrentWave, gameStarted false",
                                                   panel + ".Initialize(7)", "OnGameOver"}));
        EXPECT_EQ(gm->battleOutcome, playerCastleDestroyed ? -1 : 1);

        // The panel has taken its count: kills after the end are not counted, and a second end
        // (the other castle falling) opens no second panel.
        gm->OnZombiesDied.Raise(nullptr);
        EXPECT_EQ(gm->netZombiesKilled, 7);
        calls.clear();
        // The second end reports the opposite result on purpose: the first result must stand, and
        // neither the wave stop nor OnGameOver may be repeated.
        gm->BattleOver(!playerCastleDestroyed);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(gm->battleOutcome, playerCastleDestroyed ? -1 : 1);
    }
}

TEST_F(GameManagerTest, UpgradesStoreTheSumThenRefreshTheirOwner) {
    WireUpgradeOwners();
    store.SetInt("CastleHealth", 150);
    gm->UpgradeCastle(25);
    EXPECT_EQ(store.GetInt("CastleHealth", -1), 175);

    gm->UpgradeMeatRate(0.5f);
    gm->UpgradeMeatRate(0.5f);
    // Nothing was stored before the first upgrade, so it adds to the base: 1 + 0.5 = 1.5, then 1.5
    // + 0.5 = 2.
    EXPECT_FLOAT_EQ(store.GetFloat("MeatRate", -1), 2.f);

    gm->UpgradeGrids();
    EXPECT_EQ(store.GetInt("GridIndex", -1), 5);
    // Each line carries the value after the upgrade, such as 150 + 25 = 175, so the sum is stored
    // before the owner is refreshed. The grid gets false even for an upgrade, unlike the castle
    // and the loader.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "castle.RefreshHealth(true) at 175", "loader.RefreshMeatRate(true) at 1.5",
                         "loader.RefreshMeatRate(true) at 2", "grid.RefreshGrids(false) at 5"}));
}

TEST_F(GameManagerTest, PersistedValuesFallBackToTheBaseValuesAndRefreshInOrder) {
    EXPECT_EQ(gm->CastleHealth(), 100);
    EXPECT_FLOAT_EQ(gm->MeatRate(), 1.f);
    EXPECT_EQ(gm->GridIndex(), 4);
    // Falling back to a base value must not store it. The key stays absent, so a changed base
    // still reaches players who have never upgraded.
    EXPECT_FALSE(store.HasKey("CastleHealth"));

    WireUpgradeOwners();
    store.SetInt("CastleHealth", 300);
    gm->ChacheSettingsValues();
    // The order is meat rate, castle, grid, with false throughout because nothing was upgraded.
    // The castle shows the stored 300; the others show their bases.
    EXPECT_EQ(calls, (std::vector<std::string>{"loader.RefreshMeatRate(false) at 1",
                                               "castle.RefreshHealth(false) at 300",
                                               "grid.RefreshGrids(false) at 4"}));
}

TEST_F(GameManagerTest, StoredUpgradeValuesOutOfRangeReadAsTheNearestSoundOne) {
    // The floor is the base value (upgrades only add), 0 for the meat rate; the ceilings keep sums
    // from overflowing.
    struct Case {
        int castle;
        float meat;
        int grid;
        int castleRead;
        float meatRead;
        int gridRead;
    };
    // In the first two rows the castle and grid rise to their bases 100 and 4, and a meat rate of
    // -3 becomes 0. In the last row the ceilings apply: 1000000 for castle and meat rate, 1000 for
    // the grid.
    const Case cases[] = {
        {0, 0, -1, 100, 0, 4},
        {-50, -3, INT_MIN, 100, 0, 4},
        {INT_MAX, 1e30f, INT_MAX, 1000000, 1000000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.castle);
        store.SetInt("CastleHealth", c.castle);
        store.SetFloat("MeatRate", c.meat);
        store.SetInt("GridIndex", c.grid);
        EXPECT_EQ(gm->CastleHealth(), c.castleRead);
        EXPECT_FLOAT_EQ(gm->MeatRate(), c.meatRead);
        EXPECT_EQ(gm->GridIndex(), c.gridRead);
        EXPECT_EQ(store.GetInt("CastleHealth"), c.castle) << "reading writes nothing back";
    }
    // Upgrading at the ceiling stays there instead of wrapping round.
    gm->UpgradeCastle(INT_MAX);
    gm->UpgradeGrids();
    // The store still held INT_MAX from the last case. It reads as 1000000, and adding INT_MAX to
    // that would not fit in an int, yet the stored result is the ceiling. The grid likewise stays
    // at 1000 instead of 1001.
    EXPECT_EQ(store.GetInt("CastleHealth"), 1000000);
    EXPECT_EQ(store.GetInt("GridIndex"), 1000);
}

TEST_F(GameManagerTest, RegistriesIgnoreDuplicatesAndStrangers) {
    IUnit* a = Make("a")->AddComponent<FakeUnit>();
    IUnit* b = Make("b")->AddComponent<FakeUnit>();
    gm->AddItemToActivePlayerList(a);
    gm->AddItemToActivePlayerList(a);
    gm->AddItemToActivePlayerList(b);
    gm->AddItemToActiveEnemyList(b);
    // Three adds give two entries, since the repeated one is ignored. The other unit is also in
    // the enemy list, so the two lists do not exclude each other.
    ASSERT_EQ(gm->activePlayers.size(), 2u);
    EXPECT_EQ(gm->activePlayers[0].get(), a);

    // This unit was never added to the enemies, so removing it must leave the one entry there
    // alone.
    gm->RemoveItemFromActiveEnemyList(a);
    EXPECT_EQ(gm->activeEnemies.size(), 1u);
    gm->RemoveItemFromActivePlayerList(a);
    ASSERT_EQ(gm->activePlayers.size(), 1u);
    EXPECT_EQ(gm->activePlayers[0].get(), b);
}

TEST_F(GameManagerTest, GameDataComesFromTheResourcesByName) {
    EXPECT_EQ(gm->gameData(), nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Error, "GameData not found in Resources!"), 1);

    // The same manager failed to find the data a moment ago, so a failed lookup must not be
    // remembered. The initializer fills the fields in declaration order: 250 coins, then 8 meat.
    Resources::Register<GameData>("GameData", std::make_shared<GameData>(GameData{250, 8}));
    GameData* data = gm->gameData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->defaultCoins, 250);
    EXPECT_EQ(data->DefaultMeat, 8);
    // The registry outlives the test, and an entry left in it would be found by later tests that
    // expect none.
    Resources::Unregister("GameData");
}

}  // namespace
