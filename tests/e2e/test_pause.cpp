// The battle's clock as a player meets it: the pause screen and its keys, the pause that comes by
// itself when the window loses the focus, the 2x speed switch, and the field taking no press while
// paused. Everything through injected pointer, key and window events.
#include <SDL_events.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/TutorialManager.h"
#include "deployment/TroopCardInteractable.h"
#include "deployment/TroopLoader.h"
#include "e2e/GameKit.h"
#include "platform/CanvasGroup.h"
#include "platform/Image.h"
#include "platform/ParticleEffect.h"
#include "platform/Toggle.h"
#include "platform/Tweens.h"
#include "platform/UIParticles.h"
#include "presentation/BattleClock.h"
#include "presentation/PauseMenu.h"
#include "units/CannonAnimEvents.h"
#include "units/CastleHandler.h"
#include "waves/WaveManager.h"

namespace e2e {
namespace {

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event AppEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

bool Under(const GameObject* o, const GameObject* root) {
    for (const Transform* t = o->transform(); t; t = t->Parent())
        if (t->gameObject() == root) return true;
    return false;
}

class Pause : public PlayerGame {
protected:
    Pause() { TutorialManager::SetTutorialIndex(1); }

    // As SDL hands them over, in the input phase of the next frame.
    void Window(SDL_Event e) {
        fingers.push_back([e](Input& in) { in.HandleEvent(e); });
        Step();
    }
    PauseMenu* Menu() { return PauseMenu::Instance(); }
    // After a scene change: the new level's game manager and hub.
    void Reloaded() {
        gm = GameManager::Instance();
        canvas = CanvasData::Instance();
    }
    bool Paused() { return BattleClock::Paused() && Menu()->IsOpen() && Time::timeScale() == 0; }
    CastleHandler* PlayerCastle() { return dynamic_cast<CastleHandler*>(gm->castleHandler.get()); }

    // Everything of the level that moves or changes, one line per object: whether it is active, where
    // it is and how it is turned and scaled, its rect, its picture's fill and opacity, its group's
    // opacity, its text, its particles; then the game clock. The pause screen and the settings over it
    // are what a pause adds, so they are left out. `world`: only objects of the field, no interface
    // (the coin burst's scatter is seeded afresh for every emitter, so it differs between two runs).
    std::vector<std::string> Snapshot(bool world = false) {
        std::vector<std::string> lines;
        char buf[256];
        const GameObject* pause = scene().Find("Screens/PauseMenu");
        const GameObject* settings = scene().Find("Screens/Settings");
        for (const auto& held : scene().Objects()) {
            const GameObject* o = held.get();
            if ((pause && Under(o, pause)) || (settings && Under(o, settings))) continue;
            const auto* rect = o->GetComponent<RectTransform>();
            if (world && rect) continue;
            std::string line = o->name + (o->activeInHierarchy() ? " on" : " off");
            if (o->activeInHierarchy()) {
                const Transform* t = o->transform();
                const Vector3 p = t->Position(), s = t->localScale;
                const Quaternion q = t->Rotation();
                std::snprintf(buf, sizeof buf, " at %a %a %a scale %a %a turn %a %a %a %a", p.x, p.y, p.z,
                              s.x, s.y, q.w, q.x, q.y, q.z);
                line += buf;
                if (rect) {
                    std::snprintf(buf, sizeof buf, " rect %a %a %a %a", rect->anchoredPosition.x,
                                  rect->anchoredPosition.y, rect->sizeDelta.x, rect->sizeDelta.y);
                    line += buf;
                }
                if (const auto* image = o->GetComponent<Image>()) {
                    std::snprintf(buf, sizeof buf, " fill %a alpha %a", image->fillAmount, image->color.a);
                    line += buf;
                }
                if (const auto* group = o->GetComponent<CanvasGroup>()) {
                    std::snprintf(buf, sizeof buf, " group %a", group->alpha);
                    line += buf;
                }
                if (const auto* text = o->GetComponent<platform::Text>()) line += " \"" + text->text + "\"";
                if (const auto* fx = o->GetComponent<ParticleEffect>())
                    line += " fx " + std::to_string(fx->AliveCount());
                if (const auto* fx = o->GetComponent<UIParticles>()) {
                    line += " burst " + std::to_string(fx->AliveCount());
                    for (int i = 0; i < fx->AliveCount(); ++i) {
                        std::snprintf(buf, sizeof buf, " %a %a", fx->ParticleAt(i).position.x,
                                      fx->ParticleAt(i).position.y);
                        line += buf;
                    }
                }
            }
            lines.push_back(line);
        }
        std::snprintf(buf, sizeof buf, "clock %a", Time::timeAsDouble());
        lines.emplace_back(buf);
        return lines;
    }
    static int Differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
        int n = a.size() == b.size() ? 0 : 1;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n;
    }
    static void ExpectSame(const std::vector<std::string>& before, const std::vector<std::string>& after) {
        ASSERT_EQ(before.size(), after.size()) << "objects came or went";
        for (std::size_t i = 0; i < before.size(); ++i)
            ASSERT_EQ(before[i], after[i]) << "line " << i << " of " << before.size();
    }
};

// Units walking and fighting, bullets and shells in flight, a wave spawning, the wave bar easing, a
// tween on game time, the coin burst: the window loses the focus, and nothing moves for three
// seconds while the player's finger sweeps over the screen and the focus comes and goes; nothing
// resumes until the player says so.
TEST_F(Pause, LosingTheFocusFreezesEverythingThatMovesUntilThePlayerResumes) {
    ASSERT_TRUE(loaded);
    Launch();
    StartBattle();
    gm->enemyCastle->IncreaseMaxHealthByValue(100000);  // the battle goes on past the test
    auto* waves = dynamic_cast<WaveManager*>(gm->waveManager.get());
    ASSERT_NE(waves, nullptr);
    ASSERT_TRUE(HoldUntil(30, [&] { return gm->netZombiesKilled >= 3 && waves->WaveProgress() > 0; }));
    float tweened = 0;
    Tweens::Current().Float(0, 1, 5, [&](float v) { tweened = v; });
    fingers.push_back([](Input& in) { in.InjectPointerDown({300, 700}); });
    Step(30);  // the castle follows the finger, the cannon throws
    const auto moving = Snapshot();
    Step(10);
    ASSERT_GT(Differences(moving, Snapshot()), 50) << "a battle in full swing";
    ASSERT_GT(tweened, 0);

    Window(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    ASSERT_TRUE(Paused());
    const auto frozen = Snapshot();
    const float tweenAt = tweened;
    const int thrown = CannonAnimEvents::TotalThrown();
    const int kills = gm->netZombiesKilled;
    for (int second = 0; second < 3; ++second) {
        for (int f = 0; f < 60; ++f) {
            const float x = 100 + 14.f * f;
            fingers.push_back([x](Input& in) { in.InjectPointerMove({x, 600}); });
            Step();
        }
        Window(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        Window(AppEvent(SDL_APP_DIDENTERFOREGROUND));
        Window(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    }
    ExpectSame(frozen, Snapshot());
    EXPECT_EQ(tweened, tweenAt);
    EXPECT_EQ(CannonAnimEvents::TotalThrown(), thrown);
    EXPECT_EQ(gm->netZombiesKilled, kills);
    EXPECT_TRUE(Paused()) << "never resumes by itself";

    fingers.push_back([](Input& in) { in.InjectPointerUp({940, 600}); });
    Step();
    Tap("Screens/PauseMenu/PauseScreen/Card/ResumeButton");
    EXPECT_FALSE(BattleClock::Paused());
    EXPECT_FALSE(Menu()->IsOpen());
    EXPECT_EQ(Time::timeScale(), 1);
    Step(30);
    EXPECT_GT(tweened, tweenAt) << "and goes on from there";
    EXPECT_GT(Differences(frozen, Snapshot()), 50);

    // The app going to the background pauses the same way, and a minimised window.
    for (SDL_Event leave : {AppEvent(SDL_APP_WILLENTERBACKGROUND), WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}) {
        Window(leave);
        EXPECT_TRUE(Paused()) << leave.type;
        Window(AppEvent(SDL_APP_DIDENTERFOREGROUND));
        StepSeconds(1);
        EXPECT_TRUE(Paused()) << leave.type;
        Key(SDLK_ESCAPE);
        EXPECT_FALSE(BattleClock::Paused());
    }
}

// The same battle twice from the same seed: straight through, and paused halfway for two seconds.
// After the same game time the field is the same, to the last bit of every position.
TEST_F(Pause, AResumedBattleGoesOnExactlyWhereThePauseStoppedIt) {
    ASSERT_TRUE(loaded);
    auto play = [&](bool pause) {
        Time::Reset();
        Random::Seed(11);
        Launch();
        StartBattle();
        HoldUntil(6, [] { return false; });
        Step(45);  // no finger: the thrown troops and the zombies meet
        const double end = Time::timeAsDouble() + 4;
        if (pause) {
            Window(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
            EXPECT_TRUE(Paused());
            Step(120);
            Key(SDLK_p);
            EXPECT_FALSE(BattleClock::Paused());
        }
        // Four seconds of game time from where the pause would begin (an offer on the way picked).
        while (Time::timeAsDouble() < end - 1e-9)
            if (!TapOffer()) Step();
        return Snapshot(true);
    };
    const auto straight = play(false);
    const auto paused = play(true);
    EXPECT_GT(straight.size(), 100u);
    ExpectSame(straight, paused);
}

// A finger on the castle, a card being dragged and a troop being carried when the pause comes: none
// of them does anything until the game goes on, and presses on the pause screen reach none of them.
TEST_F(Pause, NothingOnTheFieldTakesAPressWhilePaused) {
    ASSERT_TRUE(loaded);
    Launch();
    StartBattle();
    CastleHandler* castle = PlayerCastle();
    ASSERT_NE(castle, nullptr);

    // The castle, held and slid, then paused under the finger.
    fingers.push_back([](Input& in) { in.InjectPointerDown({540, 700}); });
    for (int f = 0; f < 20; ++f) {
        const float x = 540 - 8.f * f;
        fingers.push_back([x](Input& in) { in.InjectPointerMove({x, 700}); });
    }
    Step(21);
    const float slid = castle->transform()->Position().x;
    Window(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    const int thrown = CannonAnimEvents::TotalThrown();
    for (int f = 0; f < 30; ++f) {
        const float x = 380 + 20.f * f;
        fingers.push_back([x](Input& in) { in.InjectPointerMove({x, 700}); });
        Step();
    }
    fingers.push_back([](Input& in) { in.InjectPointerUp({960, 700}); });
    Step();
    // A fresh press and drag on the field behind the pause screen.
    fingers.push_back([](Input& in) { in.InjectPointerDown({200, 800}); });
    fingers.push_back([](Input& in) { in.InjectPointerMove({900, 800}); });
    fingers.push_back([](Input& in) { in.InjectPointerUp({900, 800}); });
    Step(3);
    EXPECT_EQ(castle->transform()->Position().x, slid);
    EXPECT_EQ(CannonAnimEvents::TotalThrown(), thrown);
    Key(SDLK_SPACE);
    ASSERT_FALSE(BattleClock::Paused());
    Step(10);
    EXPECT_EQ(castle->transform()->Position().x, slid) << "the finger has gone; nothing slid it since";

    // A card dragged halfway up when the window loses the focus, then let go over the ground.
    auto* loader = dynamic_cast<TroopLoader*>(gm->TroopsLoader.get());
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(HoldUntil(20, [&] { return loader->MeatCount >= 10; }));
    TroopCardInteractable* card = loader->troopsCards[0].get();
    const Vector2 home = card->rectTransform->anchoredPosition;
    const Vector2 from = card->rectTransform->Centre();
    const Vector2 ground = from + Vector2(0, 520);
    fingers.push_back([from](Input& in) { in.InjectPointerDown(from); });
    fingers.push_back([from](Input& in) { in.InjectPointerMove(from + Vector2(0, 120)); });
    Step(2);
    ASSERT_TRUE(card->isDragging);
    Window(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    const int meat = loader->MeatCount;
    const std::size_t troops = gm->activePlayers.size();
    fingers.push_back([ground](Input& in) { in.InjectPointerMove(ground); });
    fingers.push_back([ground](Input& in) { in.InjectPointerUp(ground); });
    Step(2);
    EXPECT_EQ(loader->MeatCount, meat) << "nothing paid";
    EXPECT_EQ(gm->activePlayers.size(), troops) << "nothing put down";
    Tap("Screens/PauseMenu/PauseScreen/Card/ResumeButton");
    StepSeconds(1);
    EXPECT_EQ(card->rectTransform->anchoredPosition, home) << "back on the bar once the game goes on";
    EXPECT_GE(loader->MeatCount, meat);

    // Now put down for real, then picked up and carried into a pause.
    const int meatBefore = loader->MeatCount;
    fingers.push_back([from](Input& in) { in.InjectPointerDown(from); });
    for (int f = 1; f <= 10; ++f) {
        const Vector2 at = from + (ground - from) * (f / 10.f);
        fingers.push_back([at](Input& in) { in.InjectPointerMove(at); });
    }
    fingers.push_back([ground](Input& in) { in.InjectPointerUp(ground); });
    Step(12);
    ASSERT_LT(loader->MeatCount, meatBefore) << "the card's troop stands on the field";
    const Vector3 at = Camera::main()->ScreenToWorldPoint(Vector3(ground, 10));
    Transform* placed = nullptr;
    for (const auto& troop : gm->activePlayers) {
        Transform* t = troop ? troop->Transform() : nullptr;
        if (t && (!placed || glm::distance(Vector2(t->Position()), Vector2(at)) <
                                 glm::distance(Vector2(placed->Position()), Vector2(at))))
            placed = t;
    }
    ASSERT_NE(placed, nullptr);
    StepSeconds(0.1f);
    const Vector3 seen = Camera::main()->WorldToScreenPoint(placed->Position());
    const Vector2 grab{seen.x, seen.y};
    fingers.push_back([grab](Input& in) { in.InjectPointerDown(grab); });
    fingers.push_back([grab](Input& in) { in.InjectPointerMove(grab + Vector2(40, 0)); });
    Step(2);
    Window(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    const Vector3 carried = placed->Position();
    fingers.push_back([grab](Input& in) { in.InjectPointerMove(grab + Vector2(300, 200)); });
    Step(5);
    EXPECT_EQ(placed->Position(), carried);
    fingers.push_back([grab](Input& in) { in.InjectPointerUp(grab + Vector2(300, 200)); });
    Step();
}

// The pause keeps the speed it stopped: 2x goes on at 2x, 1x at 1x.
TEST_F(Pause, ResumeBringsBackTheSpeedThePauseStopped) {
    ASSERT_TRUE(loaded);
    Launch();
    StartBattle();
    auto* fast = Find("HUD/TopRight/SpeedToggle")->GetComponent<Toggle>();
    Tap("HUD/TopRight/SpeedToggle");
    EXPECT_TRUE(fast->isOn());
    EXPECT_EQ(Time::timeScale(), 2);
    const double before = Time::timeAsDouble();
    Step(30);
    EXPECT_NEAR(Time::timeAsDouble() - before, 1.0, 1e-6) << "half a second of frames, a second of game";

    Tap("HUD/TopRight/PauseButton");
    EXPECT_TRUE(Paused());
    Tap("Screens/PauseMenu/PauseScreen/Card/ResumeButton");
    EXPECT_EQ(Time::timeScale(), 2);
    Window(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(Paused());
    Key(SDLK_ESCAPE);
    EXPECT_EQ(Time::timeScale(), 2);

    Tap("HUD/TopRight/SpeedToggle");
    EXPECT_FALSE(fast->isOn());
    EXPECT_EQ(Time::timeScale(), 1);
    Key(SDLK_p);
    EXPECT_TRUE(Paused());
    Key(SDLK_p);
    EXPECT_EQ(Time::timeScale(), 1);
}

// 2x lasts for the battle it was chosen in: a reload, a next level and a restart all begin at 1x,
// with the switch off, and nothing of it is stored.
TEST_F(Pause, EveryLevelLoadStartsAtNormalSpeed) {
    ASSERT_TRUE(loaded);
    Launch();
    auto twice = [&] {
        StartBattle();
        Tap("HUD/TopRight/SpeedToggle");
        ASSERT_EQ(Time::timeScale(), 2);
    };
    auto expectNormal = [&](const char* how) {
        EXPECT_EQ(Time::timeScale(), 1) << how;
        EXPECT_FALSE(Find("HUD/TopRight/SpeedToggle")->GetComponent<Toggle>()->isOn()) << how;
    };
    twice();
    gm->BattleOver(true);
    Step();
    Tap("Screens/FailPanel/Card/TryAgainButton");
    StepSeconds(0.8f);
    Reloaded();
    expectNormal("try again");

    twice();
    gm->BattleOver(false);
    Step();
    Tap("Screens/WinPanel/Card/NextLevelButton");
    StepSeconds(0.8f);
    Reloaded();
    expectNormal("next level");
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);

    Launch();
    expectNormal("a new launch");
}

// Restart level begins the battle again at once; Start screen goes back to the start panel, where the
// upgrades are; Settings opens over the pause and a back key closes it first; Quit game ends the run.
TEST_F(Pause, ThePauseScreensControls) {
    ASSERT_TRUE(loaded);
    Launch();
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(Menu()->IsOpen()) << "nothing to pause before the battle";
    StartBattle();
    HoldUntil(3, [] { return false; });
    Ref<GameManager> first = gm;

    Key(SDLK_AC_BACK);
    ASSERT_TRUE(Paused());
    Tap("Screens/PauseMenu/PauseScreen/Card/SettingsButton");
    EXPECT_TRUE(Settings()->IsOpen());
    Key(SDLK_AC_BACK);
    EXPECT_FALSE(Settings()->IsOpen()) << "back closes the settings first";
    EXPECT_TRUE(Paused());
    Tap("Screens/PauseMenu/PauseScreen/Card/SettingsButton");
    Tap("Screens/Settings/SettingsScreen/Card/DoneButton");
    EXPECT_TRUE(Paused());

    Tap("Screens/PauseMenu/PauseScreen/Card/RestartButton");
    Tap("Screens/PauseMenu/PauseScreen/Card/StartScreenButton");  // a second press while it fades
    StepSeconds(0.8f);
    EXPECT_FALSE(first) << "a new scene";
    Reloaded();
    EXPECT_TRUE(gm->gameStarted) << "the new battle begins at once";
    EXPECT_FALSE(canvas->StartUI->activeSelf());
    EXPECT_FALSE(BattleClock::Paused());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);

    Tap("HUD/TopRight/PauseButton");
    ASSERT_TRUE(Paused());
    Tap("Screens/PauseMenu/PauseScreen/Card/StartScreenButton");
    StepSeconds(0.8f);
    Reloaded();
    EXPECT_FALSE(gm->gameStarted);
    EXPECT_TRUE(canvas->StartUI->activeSelf()) << "the start panel, with its upgrades";
    EXPECT_EQ(Time::timeScale(), 1);

    StartBattle();
    Key(SDLK_p);
    EXPECT_FALSE(engine.quitRequested);
    Tap("Screens/PauseMenu/PauseScreen/Card/QuitButton");
    EXPECT_TRUE(engine.quitRequested);
}

}  // namespace
}  // namespace e2e
