#pragma once
// The whole game in-process, headless, as the app builds it from the shipped content: the battle's
// systems plus tweens and the screen interface, the real scene list, a settings file in a temp
// folder (so a restart can reopen it), and taps where the controls are drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "content/GameContent.h"
#include "core/CanvasData.h"
#include "e2e/BattleKit.h"
#include "platform/Button.h"
#include "platform/Random.h"
#include "platform/RectTransform.h"
#include "platform/SceneTransition.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "platform/TweenSystem.h"
#include "platform/UI.h"
#include "presentation/SettingsPanel.h"

namespace e2e {

class Game : public Battle {
protected:
    explicit Game(const std::string& content = testing_support::ContentDir()) : Battle(content) {
        dir = std::filesystem::path(::testing::TempDir()) /
              ("cd-game-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Reopen();                  // a fresh file in place of the battle's memory store
        FirstTimeHints::SeeAll();  // a test that looks at a hint forgets it first
        Random::Seed(1);
        Services::SetEventsPath((dir / "events.jsonl").string());
        engine.AddSystem(&tweens);
        engine.AddSystem(&ui);
        loaded = loaded && LoadGameContent(engine, content);
        input.injector = [this](Input& in) {
            if (!fingers.empty()) {
                fingers.front()(in);
                fingers.pop_front();
            }
        };
    }
    ~Game() override {
        engine.ActiveScene().Clear();
        Services::SetEventsPath({});
        store.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string StorePath() const { return (dir / "settings.db").string(); }
    void Reopen() {
        store.Close();
        ASSERT_TRUE(store.Open(StorePath()));
        SettingsStore::SetCurrent(&store);
    }
    // As quitting the game and starting it again: the scene goes, the file is closed and reopened.
    void Restart(int level) {
        engine.ActiveScene().Clear();
        Reopen();
        LoadLevel(level);
    }

    void LoadLevel(int level) {
        engine.LoadSceneNow(level);
        Step();
        gm = GameManager::Instance();
        canvas = CanvasData::Instance();
    }

    // A tap where the control is drawn: down one frame, up the next. False when something else is
    // drawn over its middle (the press would land there) or it is not on screen.
    bool Tap(const Button* control) {
        if (!control || !control->gameObject()->activeInHierarchy()) return false;
        const Vector2 at = control->GetComponent<RectTransform>()->Centre();
        GameObject* hit = UISystem::RaycastUI(at);
        while (hit && hit != control->gameObject())
            hit = hit->transform()->Parent() ? hit->transform()->Parent()->gameObject() : nullptr;
        if (!hit) return false;
        fingers.push_back([at](Input& in) { in.InjectPointerDown(at); });
        fingers.push_back([at](Input& in) { in.InjectPointerUp(at); });
        Step(3);
        return true;
    }

    // Taps the first card of an open offer once it has flown in; false when there is none to tap.
    bool TapOffer() {
        auto* offer = canvas ? dynamic_cast<PowerUpContainer*>(canvas->powerupContainer.get()) : nullptr;
        if (!offer || !offer->IsOpen()) return false;
        for (const auto& card : offer->powerupCards)
            if (card && card->gameObject()->activeInHierarchy() && card->buyButton) {
                fingers.push_back([](Input& in) { in.InjectPointerUp({540, 650}); });
                Step();
                if (!Tap(card->buyButton.get())) Step();  // still flying in
                return true;
            }
        return false;
    }

    // A finger held on the field, sweeping slowly, until `until` holds or `seconds` pass.
    template <class F>
    bool HoldUntil(float seconds, F until) {
        const float end = Time::time() + seconds;
        bool down = false;
        // The battle stands while an offer is open: a player picks its first card and holds again.
        for (long frames = static_cast<long>(seconds * 120) + 600;
             Time::time() < end && !until() && frames > 0; --frames) {
            if (TapOffer()) {
                down = false;
                continue;
            }
            const float x = 540 + 260 * std::sin(Time::time() * 0.6f);
            fingers.push_back([x, down](Input& in) {
                if (down)
                    in.InjectPointerMove({x, 650});
                else
                    in.InjectPointerDown({x, 650});
            });
            down = true;
            Step();
        }
        fingers.push_back([](Input& in) { in.InjectPointerUp({540, 650}); });
        Step();
        return until();
    }

    std::filesystem::path dir;
    TweenSystem tweens;
    UISystem ui;
    CanvasData* canvas = nullptr;
    std::deque<std::function<void(Input&)>> fingers;
};

// The game launched as a player starts it, controls found by their path and tapped where they are
// drawn, keys pressed, first battles through the tutorial.
class PlayerGame : public Game {
protected:
    PlayerGame() {
        engine.AddSystem(&fade);
        Services::SetBrowserEnabled(false);
        Haptics::ResetCount();
    }
    ~PlayerGame() override {
        engine.PersistentScene().Clear();
        Services::SetBrowserEnabled(true);
        Time::SetTimeScale(1);
    }

    // A launch of the game over the settings file, as a new process: everything of the last run
    // goes, the audio starts at full volume, then the start-up scene fades into the stored level.
    void Launch() {
        engine.ActiveScene().Clear();
        engine.PersistentScene().Clear();
        Reopen();
        audio.SetMasterVolume(1);
        engine.LoadSceneNow(0);
        StepSeconds(0.8f);  // the fade out, the load, the fade in
        gm = GameManager::Instance();
        canvas = CanvasData::Instance();
    }

    GameObject* Find(const std::string& path) {
        GameObject* o = scene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // A tap on any control, found by its path: down one frame, up the next.
    void Tap(const std::string& path) {
        GameObject* o = Find(path);
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        const Vector2 at = o->GetComponent<RectTransform>()->Centre();
        ASSERT_EQ(UISystem::RaycastUI(at), o)
            << path << " is covered by "
            << (UISystem::RaycastUI(at) ? UISystem::RaycastUI(at)->name : "nothing");
        fingers.push_back([at](Input& in) { in.InjectPointerDown(at); });
        fingers.push_back([at](Input& in) { in.InjectPointerUp(at); });
        Step(3);
    }
    void Key(SDL_Keycode key) {
        fingers.push_back([key](Input& in) { in.InjectKey(key, true); });
        fingers.push_back([key](Input& in) { in.InjectKey(key, false); });
        Step(2);
    }
    // BATTLE! (past a new card's moment, if the level shows one), and on a first battle the
    // tutorial control after it.
    void StartBattle() {
        if (canvas->UnlockShowing()) {
            ASSERT_TRUE(Game::Tap(canvas->unlockButton.get()));
        }
        ASSERT_TRUE(Game::Tap(canvas->StartButton.get()));
        if (canvas->TutorialShowing()) {
            ASSERT_TRUE(Game::Tap(canvas->tutorialButton.get()));
        }
        ASSERT_TRUE(gm->gameStarted);
    }
    void Hold(float seconds) {
        HoldUntil(seconds, [] { return false; });
    }
    SettingsPanel* Settings() { return Find("Screens/Settings")->GetComponent<SettingsPanel>(); }
    std::string Text(const std::string& path) { return Find(path)->GetComponent<platform::Text>()->text; }

    SceneTransition fade;
};

}  // namespace e2e
