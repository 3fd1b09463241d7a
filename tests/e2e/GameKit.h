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
#include "platform/Services.h"
#include "platform/TweenSystem.h"
#include "platform/UI.h"

namespace e2e {

class Game : public Battle {
protected:
    Game() {
        dir = std::filesystem::path(::testing::TempDir()) /
              ("cd-game-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Reopen();  // a fresh file in place of the battle's memory store
        Random::Seed(1);
        Services::SetEventsPath((dir / "events.jsonl").string());
        engine.AddSystem(&tweens);
        engine.AddSystem(&ui);
        loaded = loaded && LoadGameContent(engine, testing_support::ContentDir());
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

    // A finger held on the field, sweeping slowly, until `until` holds or `seconds` pass.
    template <class F>
    bool HoldUntil(float seconds, F until) {
        const float end = Time::time() + seconds;
        bool down = false;
        while (Time::time() < end && !until()) {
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

}  // namespace e2e
