// The whole game as a player meets it, in process: the shipped content from the start-up scene on,
// every control pressed through injected pointer input, restarts over the same settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "content/BattleContent.h"
#include "content/GameContent.h"
#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/InputSystem.h"
#include "platform/Log.h"
#include "platform/NavAgent.h"
#include "platform/Physics.h"
#include "platform/RectTransform.h"
#include "platform/RenderSystem.h"
#include "platform/Resources.h"
#include "platform/SceneTransition.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/Toggle.h"
#include "platform/TweenSystem.h"
#include "platform/UI.h"
#include "presentation/Bonus.h"
#include "presentation/CustomImageSlider.h"
#include "presentation/SettingsPanel.h"
#include "support/TestWorld.h"
#include "waves/WaveManager.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace platform;
using namespace game;

class GameFlow : public testing_support::TestWorld {
protected:
    GameFlow() : input(false) {
        dir = fs::path(::testing::TempDir()) /
              ("cd-flow-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        Services::SetEventsPath((dir / "events.jsonl").string());
        Services::SetBrowserEnabled(false);
        Haptics::ResetCount();
        for (System* s :
             std::initializer_list<System*>{&input, &tweens, &nav, &physics, &animators, &render, &ui, &fade})
            engine.AddSystem(s);
        const std::string content = testing_support::ContentDir();
        physics.LoadLayers(content + "/physics.json");
        animators.LoadAnimations(content + "/animations.json");
        loaded = LoadBattleContent(engine, content) && LoadGameContent(engine, content);
    }
    ~GameFlow() override {
        engine.ActiveScene().Clear();
        engine.PersistentScene().Clear();
        Audio::SetCurrent(nullptr);
        SettingsStore::SetCurrent(nullptr);
        Resources::Unregister("GameData");
        Services::SetBrowserEnabled(true);
        Services::SetEventsPath({});
        Time::SetTimeScale(1);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A launch of the game over the settings file: what a run starts with, then the start-up scene
    // and its fade into the stored level.
    void Launch() {
        engine.ActiveScene().Clear();
        engine.PersistentScene().Clear();
        store = std::make_unique<SettingsStore>();
        store->Open((dir / "settings.db").string());
        SettingsStore::SetCurrent(store.get());
        audio = std::make_unique<Audio>();
        audio->LoadClips(testing_support::ContentDir() + "/sounds.json");
        Audio::SetCurrent(audio.get());
        engine.LoadSceneNow(0);
        StepSeconds(0.8f);  // the fade out, the load, the fade in
        gm = GameManager::Instance();
        hub = CanvasData::Instance();
    }

    GameObject* Find(const std::string& path) {
        GameObject* o = scene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // A tap on the element's centre: down this frame, up the next.
    void Tap(GameObject* o) {
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->activeInHierarchy()) << o->name;
        const Vector2 at = o->GetComponent<RectTransform>()->Centre();
        ASSERT_EQ(UISystem::RaycastUI(at), o) << o->name << " is covered";
        input.injector = [at](Input& in) { in.InjectPointerDown(at); };
        Step();
        input.injector = [at](Input& in) { in.InjectPointerUp(at); };
        Step();
        input.injector = nullptr;
    }
    void Key(SDL_Keycode key) {
        input.injector = [key](Input& in) { in.InjectKey(key, true); };
        Step();
        input.injector = [key](Input& in) { in.InjectKey(key, false); };
        Step();
        input.injector = nullptr;
    }
    // BATTLE!, and on a first battle the tutorial control after it.
    void StartBattle() {
        Tap(Find("Canvas/StartUI/StartButton"));
        if (hub->TutorialShowing()) Tap(Find("Canvas/Tutorial/GotIt"));
        ASSERT_TRUE(gm->gameStarted);
    }
    void Hold() {
        input.injector = [this](Input& in) {
            const Vector2 at(540 + 220 * std::sin(Time::time() * 0.6f), 500);
            if (!held)
                in.InjectPointerDown(at);
            else
                in.InjectPointerMove(at);
            held = true;
        };
    }
    SettingsPanel* Settings() { return Find("Screens/Settings")->GetComponent<SettingsPanel>(); }
    std::string Text(const std::string& path) { return Find(path)->GetComponent<platform::Text>()->text; }

    fs::path dir;
    InputSystem input;
    TweenSystem tweens;
    NavSystem nav;
    PhysicsSystem physics;
    AnimatorSystem animators;
    RenderSystem render;
    UISystem ui;
    SceneTransition fade;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Audio> audio;
    bool loaded = false;
    bool held = false;
    GameManager* gm = nullptr;
    CanvasData* hub = nullptr;
};

TEST_F(GameFlow, SoundSwitchedOffStaysOffAfterARestartAndNothingIsHeard) {
    ASSERT_TRUE(loaded);
    Launch();
    ASSERT_EQ(engine.ActiveSceneIndex(), 1);
    Tap(Find("Canvas/StartUI/SettingsButton"));
    EXPECT_EQ(audio->AudibleCount(), 1) << "the button's click, with the sound on";
    Tap(Find("Screens/Settings/SettingsScreen/Card/Sound/Switch"));
    EXPECT_EQ(store->GetInt("SoundSettings", -1), 0);
    EXPECT_FLOAT_EQ(audio->MasterVolume(), 0);
    Tap(Find("Screens/Settings/SettingsScreen/Card/DoneButton"));
    EXPECT_FALSE(Find("Screens/Settings/SettingsScreen")->activeSelf());

    Launch();
    EXPECT_FLOAT_EQ(audio->MasterVolume(), 0) << "the stored preference, from the level's first frame";
    EXPECT_TRUE(Settings()->soundToggle->isOn());
    StartBattle();
    Hold();
    StepSeconds(15);
    EXPECT_GT(audio->PlayCount(), 10) << "the battle asked for its sounds";
    EXPECT_EQ(audio->AudibleCount(), 0) << "and none was heard";
}

TEST_F(GameFlow, HapticsSwitchedOffStayOffAfterARestartAndNothingShakes) {
    ASSERT_TRUE(loaded);
    Launch();
    Tap(Find("Canvas/StartUI/SettingsButton"));
    Tap(Find("Screens/Settings/SettingsScreen/Card/Vibration/Switch"));
    EXPECT_EQ(store->GetInt("VibrationsHaptics", -1), 0);
    EXPECT_EQ(Haptics::RumbleCount(), 0);

    Launch();
    EXPECT_TRUE(Settings()->hapticsToggle->isOn());
    gm->BattleOver(true);
    Step();
    EXPECT_TRUE(Find("Screens/FailPanel")->activeSelf());
    EXPECT_EQ(Haptics::RumbleCount(), 0) << "a lost battle does not shake with haptics off";

    // Switched on again: it buzzes once to say so, and the end of a battle shakes.
    Launch();
    Tap(Find("Canvas/StartUI/SettingsButton"));
    Tap(Find("Screens/Settings/SettingsScreen/Card/Vibration/Switch"));
    EXPECT_EQ(store->GetInt("VibrationsHaptics", -1), 1);
    EXPECT_EQ(Haptics::RumbleCount(), 1);
    Tap(Find("Screens/Settings/SettingsScreen/Card/DoneButton"));
    gm->BattleOver(false);
    EXPECT_EQ(Haptics::RumbleCount(), 2);
}

TEST_F(GameFlow, NextLevelAdvancesBehindTheFadeAndReloadReplaysTheLevelJustPlayed) {
    ASSERT_TRUE(loaded);
    Launch();
    ASSERT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_EQ(Text("HUD/WaveDisplay/LevelCaption"), "Level 1");
    gm->BattleOver(false);
    Step();
    EXPECT_EQ(Text("Screens/WinPanel/Card/Coins"), "0");
    Tap(Find("Screens/WinPanel/Card/NextLevelButton"));
    EXPECT_EQ(store->GetInt("Level", -1), 2);
    EXPECT_EQ(store->GetInt("Leveltoshow", -1), 2);
    EXPECT_TRUE(fade.Busy());
    EXPECT_EQ(engine.ActiveSceneIndex(), 1) << "behind the fade";
    Tap(Find("Screens/WinPanel/Card/NextLevelButton"));  // a second tap during the fade
    Tap(Find("Screens/WinPanel/Card/ReplayButton"));
    EXPECT_EQ(store->GetInt("Level", -1), 2) << "only the first tap counts";
    StepSeconds(0.8f);
    ASSERT_EQ(engine.ActiveSceneIndex(), 2);
    EXPECT_EQ(Text("HUD/WaveDisplay/LevelCaption"), "Level 2");
    EXPECT_EQ(Text("Canvas/StartUI/Level"), "Level 2");

    // Lost with three kills: six coins, and the reload brings level 2 back, fresh.
    Ref<GameManager> played = GameManager::Instance();
    played->netZombiesKilled = 3;
    played->BattleOver(true);
    Step();
    EXPECT_EQ(Text("Screens/FailPanel/Card/Coins"), "6");
    Tap(Find("Screens/FailPanel/Card/TryAgainButton"));
    StepSeconds(0.8f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);
    EXPECT_FALSE(played) << "a new scene";
    EXPECT_EQ(GameManager::Instance()->battleOutcome, 0);
    EXPECT_EQ(store->GetInt("Level", -1), 2);

    // Won and replayed: the same level again, the stored level unchanged.
    GameManager::Instance()->BattleOver(false);
    Step();
    Tap(Find("Screens/WinPanel/Card/ReplayButton"));
    StepSeconds(0.8f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);
    EXPECT_EQ(store->GetInt("Level", -1), 2);
}

TEST_F(GameFlow, PanelsShowTheLevelsClearedNotTheSceneDrawnByTheLoop) {
    ASSERT_TRUE(loaded);
    Launch();  // a first launch stores the new player's counters
    store->SetInt("Level", 3);
    store->SetInt("Leveltoshow", 6);
    store->SetInt("looping", 1);
    Launch();
    ASSERT_EQ(engine.ActiveSceneIndex(), 3);
    EXPECT_EQ(Text("Canvas/StartUI/Level"), "Level 6");
    EXPECT_EQ(Text("HUD/WaveDisplay/LevelCaption"), "Level 6");
    EXPECT_EQ(Text("Screens/FailPanel/Card/Level"), "Level 6");
    EXPECT_EQ(Text("Screens/WinPanel/Card/Level"), "Level 6 cleared");
}

TEST_F(GameFlow, PAndSpacePressThePauseControl) {
    ASSERT_TRUE(loaded);
    Launch();
    int pressed = 0;
    Find("HUD/PauseButton")->GetComponent<Button>()->onClick.AddListener([&] { ++pressed; });
    Key(SDLK_p);
    Key(SDLK_SPACE);
    Key(SDLK_q);
    EXPECT_EQ(pressed, 2);
    Tap(Find("HUD/PauseButton"));
    EXPECT_EQ(pressed, 3);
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
    waves->OnWaveOver.AddListener([&] {
        labels.push_back(Text("HUD/WaveDisplay/WavesText"));
        EXPECT_EQ(slider->val, 0) << "empty again once the wave has spawned";
    });
    StartBattle();
    Hold();
    for (int i = 0; i < 60 * 60 && labels.size() < 2 && gm->battleOutcome == 0; ++i) Step();
    ASSERT_EQ(labels.size(), 2u) << "two waves spawned";
    EXPECT_EQ(labels[0], "1" + count) << "the label keeps the wave that has just spawned";
    EXPECT_EQ(labels[1], "2" + count);
    const int first = waves->waves[0].numberOfZombies;
    ASSERT_GE(fills.size(), std::size_t(first));
    EXPECT_EQ(fills[0], 0) << "the first zombie leaves the bar empty";
    EXPECT_FLOAT_EQ(fills[first - 1], float(first - 1) / float(first)) << "the last one at (n - 1)/n";
}

TEST_F(GameFlow, AFallenZombieShowsItsCoinsInGold) {
    ASSERT_TRUE(loaded);
    Launch();
    StartBattle();
    Hold();
    for (int i = 0; i < 60 * 30 && gm->netZombiesKilled == 0; ++i) Step();
    ASSERT_GT(gm->netZombiesKilled, 0);
    std::vector<Bonus*> labels;
    Find("HUD/RewardLabels")->GetComponentsInChildren(labels, true);
    int showing = 0;
    for (Bonus* b : labels)
        if (b->gameObject()->activeSelf()) {
            ++showing;
            EXPECT_EQ(b->bonustext->text, "+2$");
        }
    EXPECT_GE(showing, 1);
}

// Every screen drawn once with its art: a missing or misnamed picture is an error line.
TEST_F(GameFlow, TheScreensDrawWithAllTheirArt) {
    ASSERT_TRUE(loaded);
    Graphics graphics;
    GraphicsConfig config;
    config.headless = true;
    config.artDir = testing_support::ContentDir() + "/art";
    ASSERT_TRUE(graphics.Init(config));
    Graphics::SetCurrent(&graphics);
    engine.renderEnabled = false;
    auto shot = [&](const char* name) {
        graphics.BeginFrame(Color::Black());
        engine.RenderNow();
        EXPECT_GT(ui.LastDrawCount(), 5) << name;
        EXPECT_TRUE(graphics.SaveScreenshot(::testing::TempDir() + name + ".png"));
    };
    Launch();
    Tap(Find("Canvas/StartUI/SettingsButton"));
    Tap(Find("Screens/Settings/SettingsScreen/Card/Sound/Switch"));
    shot("settings");
    Tap(Find("Screens/Settings/SettingsScreen/Card/DoneButton"));
    StartBattle();
    Hold();
    StepSeconds(8);
    shot("hud");
    gm->BattleOver(false);
    StepSeconds(0.5f);
    shot("win");
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
    engine.ActiveScene().Clear();
    engine.PersistentScene().Clear();
    Graphics::SetCurrent(nullptr);
    graphics.Shutdown();
}

}  // namespace
}  // namespace e2e
