#pragma once
// The whole game in-process, headless, as the app builds it from the shipped content: every system,
// the real scene list, a settings file in a temp folder, and a finger the test moves frame by frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/BattleContent.h"
#include "content/GameContent.h"
#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "core/init.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Button.h"
#include "platform/InputSystem.h"
#include "platform/NavAgent.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/RectTransform.h"
#include "platform/RenderSystem.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/TweenSystem.h"
#include "platform/UI.h"
#include "support/TestWorld.h"
#include "units/CannonAnimEvents.h"
#include "units/CharacterHandler.h"

namespace e2e {

using namespace platform;
using namespace game;

class Game : public testing_support::TestWorld {
protected:
    Game() : input(false) {
        dir = std::filesystem::path(::testing::TempDir()) /
              ("cd-game-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        OpenStore();
        Random::Seed(1);
        Services::SetEventsPath((dir / "events.jsonl").string());
        for (System* s :
             std::initializer_list<System*>{&input, &tweens, &nav, &physics, &animators, &render, &ui})
            engine.AddSystem(s);
        const std::string content = testing_support::ContentDir();
        physics.LoadLayers(content + "/physics.json");
        animators.LoadAnimations(content + "/animations.json");
        audio.LoadClips(content + "/sounds.json");
        Audio::SetCurrent(&audio);
        loaded = LoadBattleContent(engine, content) && LoadGameContent(engine, content);
        input.injector = [this](Input& in) {
            if (!fingers.empty()) {
                fingers.front()(in);
                fingers.pop_front();
            }
        };
    }
    ~Game() override {
        engine.ActiveScene().Clear();
        Resources::Unregister("GameData");
        Audio::SetCurrent(nullptr);
        SettingsStore::SetCurrent(nullptr);
        Services::SetEventsPath({});
        store.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string StorePath() const { return (dir / "settings.db").string(); }
    void OpenStore() {
        ASSERT_TRUE(store.Open(StorePath()));
        SettingsStore::SetCurrent(&store);
    }
    // As quitting the game and starting it again: the scene goes, the file is closed and reopened.
    void Restart(int level) {
        engine.ActiveScene().Clear();
        store.Close();
        OpenStore();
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

    // A finger held on the field, sweeping slowly, for `seconds` (or until `until` holds).
    template <class F>
    bool Hold(float seconds, F until) {
        const float end = Time::time() + seconds;
        bool down = false;
        while (Time::time() < end) {
            const float x = 540 + 260 * std::sin(Time::time() * 0.6f);
            fingers.push_back([x, down](Input& in) {
                if (down)
                    in.InjectPointerMove({x, 650});
                else
                    in.InjectPointerDown({x, 650});
            });
            down = true;
            Step();
            if (until()) break;
        }
        fingers.push_back([](Input& in) { in.InjectPointerUp({540, 650}); });
        Step();
        return until();
    }

    int LiveUnits(CharacterTeam team) {
        int n = 0;
        std::vector<CharacterHandler*> all;
        engine.ActiveScene().FindObjectsOfType(all);
        for (CharacterHandler* c : all)
            if (c->characterTeam == team && c->IsCharacterAlive()) ++n;
        return n;
    }

    std::filesystem::path dir;
    SettingsStore store;
    InputSystem input;
    TweenSystem tweens;
    NavSystem nav;
    PhysicsSystem physics;
    AnimatorSystem animators;
    RenderSystem render;
    UISystem ui;
    Audio audio;
    bool loaded = false;
    GameManager* gm = nullptr;
    CanvasData* canvas = nullptr;
    std::deque<std::function<void(Input&)>> fingers;
};

}  // namespace e2e
