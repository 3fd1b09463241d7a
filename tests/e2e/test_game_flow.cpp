// The whole game as a player meets it, in process: the shipped content from the start-up scene on,
// every control pressed through injected pointer input, restarts over the same settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/init.h"
#include "deployment/TroopCardInteractable.h"
#include "deployment/TroopLoader.h"
#include "e2e/GameKit.h"
#include "economy/PowerUpContainer.h"
#include "economy/PowerupCard.h"
#include "platform/Log.h"
#include "platform/SceneTransition.h"
#include "platform/Text.h"
#include "platform/Toggle.h"
#include "presentation/Bonus.h"
#include "presentation/CustomImageSlider.h"
#include "presentation/FailPanel.h"
#include "presentation/MoneyCountPanel.h"
#include "presentation/SettingsPanel.h"
#include "waves/WaveManager.h"

namespace e2e {
namespace {

class GameFlow : public PlayerGame {};

TEST_F(GameFlow, SoundSwitchedOffStaysOffAfterARestartAndNothingIsHeard) {
    ASSERT_TRUE(loaded);
    Launch();
    ASSERT_EQ(engine.ActiveSceneIndex(), 1);
    Tap("Canvas/StartUI/SettingsButton");
    EXPECT_EQ(audio.AudibleCount(), 1) << "the button's click, with the sound on";
    Tap("Screens/Settings/SettingsScreen/Card/Sound/Switch");
    EXPECT_EQ(store.GetInt("SoundSettings", -1), 0);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0);
    Tap("Screens/Settings/SettingsScreen/Card/DoneButton");
    EXPECT_FALSE(Find("Screens/Settings/SettingsScreen")->activeSelf());

    Launch();
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0) << "the stored preference, from the level's first frame";
    EXPECT_TRUE(Settings()->soundToggle->isOn());
    const int asked = audio.PlayCount(), heard = audio.AudibleCount();
    StartBattle();
    Hold(15);
    EXPECT_GT(audio.PlayCount() - asked, 10) << "the battle asked for its sounds";
    EXPECT_EQ(audio.AudibleCount() - heard, 0) << "and none was heard";
}

TEST_F(GameFlow, HapticsSwitchedOffStayOffAfterARestartAndNothingShakes) {
    ASSERT_TRUE(loaded);
    Launch();
    Tap("Canvas/StartUI/SettingsButton");
    Tap("Screens/Settings/SettingsScreen/Card/Vibration/Switch");
    EXPECT_EQ(store.GetInt("VibrationsHaptics", -1), 0);
    EXPECT_EQ(Haptics::RumbleCount(), 0);

    Launch();
    EXPECT_TRUE(Settings()->hapticsToggle->isOn());
    gm->BattleOver(true);
    Step();
    EXPECT_TRUE(Find("Screens/FailPanel")->activeSelf());
    EXPECT_EQ(Haptics::RumbleCount(), 0) << "a lost battle does not shake with haptics off";

    // Switched on again: it buzzes once to say so, and the end of a battle shakes.
    Launch();
    Tap("Canvas/StartUI/SettingsButton");
    Tap("Screens/Settings/SettingsScreen/Card/Vibration/Switch");
    EXPECT_EQ(store.GetInt("VibrationsHaptics", -1), 1);
    EXPECT_EQ(Haptics::RumbleCount(), 1);
    Tap("Screens/Settings/SettingsScreen/Card/DoneButton");
    gm->BattleOver(false);
    EXPECT_EQ(Haptics::RumbleCount(), 2);
}

// A win is stored as its panel opens: closed there, the game starts on the next level.
TEST_F(GameFlow, AWinIsKeptWhenTheGameIsClosedOnTheVictoryPanel) {
    ASSERT_TRUE(loaded);
    Launch();
    ASSERT_EQ(engine.ActiveSceneIndex(), 1);
    gm->BattleOver(false);
    Step();
    ASSERT_TRUE(Find("Screens/WinPanel")->activeSelf());
    EXPECT_EQ(store.GetInt("Level", -1), 2);
    Launch();
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);
}

// The defeat panel says what lost the battle: the castle falling, or a zombie getting past it.
TEST_F(GameFlow, TheDefeatPanelSaysWhyTheBattleWasLost) {
    ASSERT_TRUE(loaded);
    for (const BattleEnd why : {BattleEnd::PlayerCastle, BattleEnd::AreaLine}) {
        Launch();
        ASSERT_TRUE(gm->Decide(why));
        gm->BattleOver(true);
        Step();
        EXPECT_EQ(Text("Screens/FailPanel/Card/Reason"),
                  why == BattleEnd::AreaLine ? FailPanel::BrokeThroughText : FailPanel::CastleFellText);
    }
}

TEST_F(GameFlow, NextLevelAdvancesBehindTheFadeAndReloadReplaysTheLevelJustPlayed) {
    ASSERT_TRUE(loaded);
    Launch();
    ASSERT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_EQ(Text("HUD/WaveDisplay/LevelCaption"), "Level 1");
    gm->BattleOver(false);
    Step();
    EXPECT_EQ(Text("Screens/WinPanel/Card/Coins"), "0");
    EXPECT_EQ(Text("Screens/WinPanel/Card/Level"), "Level 1 cleared");
    Tap("Screens/WinPanel/Card/NextLevelButton");
    EXPECT_EQ(store.GetInt("Level", -1), 2);
    EXPECT_EQ(store.GetInt("Leveltoshow", -1), 2);
    EXPECT_TRUE(fade.Busy());
    EXPECT_EQ(engine.ActiveSceneIndex(), 1) << "behind the fade";
    Tap("Screens/WinPanel/Card/NextLevelButton");  // a second tap during the fade
    Tap("Screens/WinPanel/Card/ReplayButton");
    EXPECT_EQ(store.GetInt("Level", -1), 2) << "only the first tap counts";
    StepSeconds(0.8f);
    ASSERT_EQ(engine.ActiveSceneIndex(), 2);
    EXPECT_EQ(Text("HUD/WaveDisplay/LevelCaption"), "Level 2");
    EXPECT_EQ(Text("Canvas/StartUI/Card/Level"), "Level 2");

    // Lost with three kills: six coins, and the reload brings level 2 back, fresh.
    Ref<GameManager> played = GameManager::Instance();
    played->netZombiesKilled = 3;
    played->BattleOver(true);
    Step();
    EXPECT_EQ(Text("Screens/FailPanel/Card/Coins"), "6");
    Tap("Screens/FailPanel/Card/TryAgainButton");
    StepSeconds(0.8f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);
    EXPECT_FALSE(played) << "a new scene";
    EXPECT_EQ(GameManager::Instance()->battleOutcome, 0);
    EXPECT_EQ(store.GetInt("Level", -1), 2);

    // Won and replayed: the level just won again, while the stored level has moved on; winning
    // the replay moves it no further, and a restart from the pause screen stays on the replay.
    GameManager::Instance()->BattleOver(false);
    Step();
    EXPECT_EQ(store.GetInt("Level", -1), 3);
    Tap("Screens/WinPanel/Card/ReplayButton");
    StepSeconds(0.8f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);
    EXPECT_EQ(store.GetInt("Level", -1), 3);
    init::instance()->retrylevel();
    StepSeconds(0.8f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);
    GameManager::Instance()->BattleOver(false);
    Step();
    EXPECT_EQ(store.GetInt("Level", -1), 3);
    Tap("Screens/WinPanel/Card/NextLevelButton");
    StepSeconds(0.8f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 3);
}

// The map between levels: opened from the win panel, it shows the level just won with its stars,
// replays it, and refuses a level past the next one.
TEST_F(GameFlow, TheMapShowsTheStarsWonReplaysAWonLevelAndRefusesALockedOne) {
    ASSERT_TRUE(loaded);
    Launch();
    gm->BattleOver(false);  // the castle untouched: three stars
    Step();
    EXPECT_EQ(gm->starsEarned, 3);
    EXPECT_EQ(store.GetInt("Stars1", -1), 3);
    Tap("Screens/WinPanel/Card/MapButton");
    ASSERT_TRUE(Find("Screens/LevelMap")->activeSelf());
    EXPECT_FALSE(Find("Screens/WinPanel")->activeSelf());
    EXPECT_EQ(audio.MusicClip(), "map");
    auto stars = [&](const std::string& level) {
        int on = 0;
        for (Transform* t : Find("Screens/LevelMap/" + level)->transform()->Children())
            if (auto* image = t->gameObject()->GetComponent<Image>();
                t->gameObject()->name == "Star" && t->gameObject()->activeSelf())
                on += image->sprite == "fx_star";
        return on;
    };
    EXPECT_EQ(stars("Level 1"), 3);
    EXPECT_TRUE(Find("Screens/LevelMap/Level 3/Lock")->activeSelf());

    Tap("Screens/LevelMap/Level 3");
    StepSeconds(0.8f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1) << "a locked level loads nothing";
    Ref<GameManager> before = gm;
    Tap("Screens/LevelMap/Level 1");
    StepSeconds(0.8f);
    ASSERT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_FALSE(before) << "a new scene";
    EXPECT_EQ(Text("Canvas/StartUI/Card/Level"), "Level 1") << "a replay shows its own number";
    EXPECT_EQ(store.GetInt("Level", -1), 2);

    // From the start panel, back to it with the level's own music.
    Tap("Canvas/StartUI/MapButton");
    ASSERT_TRUE(Find("Screens/LevelMap")->activeSelf());
    Tap("Screens/LevelMap/BackButton");
    EXPECT_FALSE(Find("Screens/LevelMap")->activeSelf());
    EXPECT_TRUE(Find("Canvas/StartUI")->activeSelf());
    EXPECT_EQ(audio.MusicClip(), "graveyard");
    Tap("Canvas/StartUI/MapButton");
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(Find("Screens/LevelMap")->activeSelf()) << "the back key closes it";
    EXPECT_TRUE(Find("Canvas/StartUI")->activeSelf());
}

// Cards join the deck as the campaign goes; the level that brings one shows it once.
TEST_F(GameFlow, ACardUnlockedOnItsLevelIsShownOnceAndKeptForTheLevelsBefore) {
    ASSERT_TRUE(loaded);
    auto dealt = [&] {
        std::vector<std::string> names;
        for (const auto& card : dynamic_cast<TroopLoader*>(gm->TroopsLoader.get())->troopsCards)
            names.push_back(card->troopData.troopName);
        return names;
    };
    Launch();
    EXPECT_FALSE(canvas->UnlockShowing());
    EXPECT_EQ(dealt(), std::vector<std::string>{"Knight"});

    store.SetInt("Level", 2);
    Launch();
    ASSERT_TRUE(canvas->UnlockShowing());
    EXPECT_EQ(Text("Canvas/CardUnlock/NewTroop/Card/Card/Name"), "Archer");
    EXPECT_EQ(dealt(), (std::vector<std::string>{"Knight", "Archer"}));
    Tap("Canvas/CardUnlock/NewTroop/Card/GotIt");
    EXPECT_FALSE(canvas->UnlockShowing());
    Launch();
    EXPECT_FALSE(canvas->UnlockShowing()) << "once";

    // Further on, an earlier level replayed deals every card the campaign has unlocked.
    store.SetInt("Level", 5);
    Launch();
    Tap("Canvas/StartUI/MapButton");
    Tap("Screens/LevelMap/Level 2");
    StepSeconds(0.8f);
    ASSERT_EQ(engine.ActiveSceneIndex(), 2);
    // The map loaded a new level scene, with its own managers.
    gm = GameManager::Instance();
    canvas = CanvasData::Instance();
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->UnlockShowing());
    EXPECT_EQ(dealt(), (std::vector<std::string>{"Knight", "Archer", "Rocketeer"}));
}

TEST_F(GameFlow, PanelsShowTheLevelsClearedNotTheSceneDrawnByTheLoop) {
    ASSERT_TRUE(loaded);
    Launch();  // a first launch stores the new player's counters
    store.SetInt("Level", 3);
    store.SetInt("Leveltoshow", 6);
    store.SetInt("looping", 1);
    Launch();
    ASSERT_EQ(engine.ActiveSceneIndex(), 3);
    EXPECT_EQ(Text("Canvas/StartUI/Card/Level"), "Level 6");
    EXPECT_EQ(Text("HUD/WaveDisplay/LevelCaption"), "Level 6");
    EXPECT_EQ(Text("Screens/FailPanel/Card/Level"), "Level 6");
    EXPECT_EQ(Text("Screens/WinPanel/Card/Level"), "Level 6 cleared");
}

TEST_F(GameFlow, ASaveThatWasDamagedIsToldOnceOnTheStartPanel) {
    ASSERT_TRUE(loaded);
    Launch();
    const std::string hint = Text("Canvas/StartUI/Card/Hint");
    engine.ActiveScene().Clear();
    store.Close();
    std::ofstream(StorePath(), std::ios::binary) << "not a store any more";
    Launch();
    EXPECT_EQ(Text("Canvas/StartUI/Card/Hint"),
              "Your saved progress was damaged. The old file is kept; progress starts again.");
    Launch();
    EXPECT_EQ(Text("Canvas/StartUI/Card/Hint"), hint) << "the next start has nothing to tell";
}

TEST_F(GameFlow, TheWaveDisplayFollowsTheLevelsWaves) {
    ASSERT_TRUE(loaded);
    Launch();
    auto* waves = dynamic_cast<WaveManager*>(gm->waveManager.get());
    ASSERT_NE(waves, nullptr);
    auto* slider = Find("HUD/WaveDisplay/WaveBar")->GetComponent<CustomImageSlider>();
    const std::string count = "/" + std::to_string(waves->WavesCount());
    EXPECT_EQ(Text("HUD/WaveDisplay/WavesText"), "1" + count) << "bound at level start";

    // Heard after the display's own listeners, so they see what it has just shown.
    std::vector<float> fills;
    std::vector<std::string> labels;
    waves->OnWaveProgressed.AddListener([&] { fills.push_back(slider->val); });
    waves->OnWaveStarted.AddListener([&] { labels.push_back(Text("HUD/WaveDisplay/WavesText")); });
    waves->OnWaveOver.AddListener(
        [&] { EXPECT_EQ(slider->val, 0) << "empty again once the wave has spawned"; });
    StartBattle();
    gm->enemyCastle->IncreaseMaxHealthByValue(100000);  // the battle lasts past the second wave
    // Wave 1 spawns and is cleared; the offer's first card starts wave 2.
    auto* offer = dynamic_cast<PowerUpContainer*>(canvas->powerupContainer.get());
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(HoldUntil(90, [&] { return offer->IsOpen(); }));
    StepSeconds(1);  // the cards fly in
    ASSERT_TRUE(Game::Tap(offer->powerupCards[0]->buyButton.get()));
    HoldUntil(60, [&] { return labels.size() >= 2 || gm->battleOutcome != 0; });
    ASSERT_EQ(labels.size(), 2u) << "two waves started";
    EXPECT_EQ(labels[0], "1" + count) << "the label says the wave as it starts";
    EXPECT_EQ(labels[1], "2" + count);
    const int first = waves->waves[0].numberOfZombies;
    ASSERT_GE(fills.size(), std::size_t(first));
    EXPECT_EQ(fills[0], 0) << "the first zombie leaves the bar empty";
    EXPECT_FLOAT_EQ(fills[first - 1], float(first - 1) / float(first)) << "the last one at (n - 1)/n";
}

TEST_F(GameFlow, AFallenZombieShowsTheCoinsItPaidInGold) {
    ASSERT_TRUE(loaded);
    Launch();
    auto* panel = Find("HUD/RewardLabels")->GetComponent<MoneyCountPanel>();
    StartBattle();
    ASSERT_TRUE(HoldUntil(30, [this] { return gm->netZombiesKilled > 0; }));
    Bonus* shown = panel->BonusQueue.bonusUIs.back().get();  // the label used last
    EXPECT_TRUE(shown->gameObject()->activeSelf());
    EXPECT_EQ(shown->bonustext->text, "+2$");

    // Under double coins a kill pays, and shows, twice as much.
    gm->doubleCoinPowerup = true;
    const int kills = gm->netZombiesKilled;
    ASSERT_TRUE(HoldUntil(30, [&] { return gm->netZombiesKilled > kills; }));
    shown = panel->BonusQueue.bonusUIs.back().get();
    EXPECT_EQ(shown->bonustext->text, "+4$");
}

// Every screen drawn once with its art: a missing or misnamed picture is an error line.
TEST_F(GameFlow, TheScreensDrawWithAllTheirArt) {
    ASSERT_TRUE(loaded);
    Drawing drawing(engine);
    ASSERT_TRUE(drawing.ok);
    auto shot = [&](const char* name) {
        EXPECT_TRUE(drawing.Shot(name));
        EXPECT_GT(ui.LastDrawCount(), 5) << name;
    };
    Launch();
    Tap("Canvas/StartUI/SettingsButton");
    Tap("Screens/Settings/SettingsScreen/Card/Sound/Switch");
    shot("settings");
    Tap("Screens/Settings/SettingsScreen/Card/DoneButton");
    StartBattle();
    Hold(8);
    Tap("HUD/TopRight/SpeedToggle");  // its lit face
    shot("hud");
    Tap("HUD/TopRight/PauseButton");
    shot("pause");
    Tap("Screens/PauseMenu/PauseScreen/Card/ResumeButton");
    gm->BattleOver(false);
    StepSeconds(0.5f);
    shot("win");
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
}

}  // namespace
}  // namespace e2e
