// The wave display, its bar, and the result panels.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "platform/Audio.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/InputSystem.h"
#include "platform/RectTransform.h"
#include "platform/Text.h"
#include "platform/TweenSystem.h"
#include "presentation/CustomImageSlider.h"
#include "presentation/FailPanel.h"
#include "presentation/WaveUImanager.h"
#include "presentation/WinPanel.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;
using namespace game;

// Raises its callbacks in the wave manager's order: started once the wave is set up, progress before
// the new zombie is counted, wave over before the index moves on.
class FakeWaves : public Component, public IWaves {
    PLATFORM_COMPONENT(FakeWaves)
public:
    // current is the zero-based index of the wave and moves only in EndWave, while started counts
    // StartNextWave calls and may run past waves.
    int waves = 3, size = 4, current = 0, spawned = 0, started = 0;
    Event<> OnWaveOver, OnWaveProgressed, OnWaveStarted;

    void StartNextWave() override {
        // Counted before the event, so a listener that asks WavesStarted already sees the new wave
        // included.
        ++started;
        OnWaveStarted.Raise();
    }
    void StopCurrentWave() override {}
    int WavesCount() const override { return waves; }
    int CurrentWave() const override { return current; }
    int WavesStarted() const override { return started; }
    // The casts avoid integer division, which would give 0 until the wave is complete; 3 of 4
    // spawned gives 0.75. size must not be 0.
    float WaveProgress() const override { return float(spawned) / float(size); }
    Event<>& GetOnWaveOver() override { return OnWaveOver; }
    Event<>& GetOnWaveProgressed() override { return OnWaveProgressed; }
    Event<>& GetOnWaveStarted() override { return OnWaveStarted; }

    void Spawn() {
        // A listener reading WaveProgress here gets the value from before this zombie: 0/4 on the
        // first spawn and 3/4 on the fourth.
        OnWaveProgressed.Raise();
        ++spawned;
    }
    void EndWave() {
        // During this event the index is still the old one and, after four spawns, progress still
        // reads 4/4 = 1. A display that wants an empty bar now cannot take it from WaveProgress.
        OnWaveOver.Raise();
        ++current;
        spawned = 0;
    }
};

// Builds a bar 300 wide with a fill that its anchors stretch over the whole parent. The fill's
// sizeDelta is therefore an offset from the parent's size: x = 0 covers the full width and x =
// -300 leaves nothing showing. Tests set a fill amount or raise wave events, let the tween run,
// and read that offset back.
class Hud : public testing_support::TestWorld {
protected:
    Hud() {
        // The bar moves over time, so the tween system has to be part of the engine that the steps
        // drive.
        engine.AddSystem(&tweens);
        GameObject* bar = Make("Bar");
        bar->AddComponent<RectTransform>()->sizeDelta = {300, 36};
        GameObject* fill = Make("Fill", bar->transform());
        rect = fill->AddComponent<RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->sizeDelta = {0, -10};
        slider = bar->AddComponent<CustomImageSlider>();
        slider->recttransform = rect;
        // Inset at fill 0, equal to the bar's width; endvalue is the inset at fill 1. A fill of
        // 0.75 lands at 300 - 225 = 75.
        slider->startvalue = 300;
        slider->endvalue = 0;
    }

    // The width inset the bar settles at.
    float Settled() {
        // The extra 0.05 s carries the tween past its end, so the resting value is read and not
        // one from the last moments of the ease.
        StepSeconds(CustomImageSlider::EaseSeconds + 0.05f);
        return -rect->sizeDelta.x;
    }

    TweenSystem tweens;
    RectTransform* rect = nullptr;
    CustomImageSlider* slider = nullptr;
};

// The label says the wave being played, from the moment it starts coming; the bar fills as its
// zombies spawn and empties when they all have.
TEST_F(Hud, TheBarFollowsEachWaveAndTheLabelShowsTheWaveBeingPlayed) {
    GameObject* obj = Make("Waves");
    auto* waves = obj->AddComponent<FakeWaves>();
    auto* display = obj->AddComponent<WaveUImanager>();
    display->CustomImageSlider = slider;
    display->WavesText = Make("Label")->AddComponent<Text>();
    // The slider and label are assigned first because this call already writes the label and sets
    // the bar.
    display->InitializeUIs(waves);
    EXPECT_EQ(display->WavesText->text, "1/3") << "the first wave is the one to come";
    EXPECT_FLOAT_EQ(Settled(), 300) << "empty at level start";

    waves->StartNextWave();
    // The label expected throughout this test is the number of waves started, held between 1 and
    // WavesCount: 0 and 1 started both show 1/3.
    EXPECT_EQ(display->WavesText->text, "1/3");
    waves->Spawn();
    EXPECT_FLOAT_EQ(Settled(), 300) << "the first zombie leaves the bar at 0";
    for (int i = 0; i < 3; ++i) waves->Spawn();
    // Four zombies have spawned, but the last progress event was raised with three counted, so the
    // bar was asked for 3/4 and not 1.
    EXPECT_FLOAT_EQ(slider->val, 0.75f);
    EXPECT_FLOAT_EQ(Settled(), 300 - 0.75f * 300);

    waves->EndWave();
    EXPECT_FLOAT_EQ(Settled(), 300) << "back to empty when the wave has spawned";
    EXPECT_EQ(display->WavesText->text, "1/3") << "its zombies are still being fought";

    waves->StartNextWave();
    EXPECT_EQ(display->WavesText->text, "2/3") << "from the moment the second wave starts";
    for (int i = 0; i < 4; ++i) waves->Spawn();
    waves->EndWave();
    EXPECT_EQ(display->WavesText->text, "2/3");
    waves->StartNextWave();
    waves->StartNextWave();  // past the last: the label stays on it
    // Four starts have been counted by now, against three waves.
    EXPECT_EQ(display->WavesText->text, "3/3");

    // Bound again: the first manager no longer calls in.
    auto* other = Make("Other")->AddComponent<FakeWaves>();
    other->waves = 5;
    display->InitializeUIs(other);
    EXPECT_EQ(display->WavesText->text, "1/5");
    // The sum takes in all three events, so a listener left behind on one of them makes it differ
    // from 0.
    EXPECT_EQ(waves->OnWaveOver.ListenerCount() + waves->OnWaveProgressed.ListenerCount() +
                  waves->OnWaveStarted.ListenerCount(),
              0);
}

TEST_F(Hud, FillValuesOutsideZeroToOneAreClamped) {
    struct Case {
        float value, sameAs;
    };
    // Each out-of-range value is paired with the limit it should look like: 1.5 must settle where
    // 1 does, at inset 0, and -1 where 0 does, at inset 300. The 0.5 row checks that a value in
    // range is not altered.
    for (Case c : {Case{1.5f, 1}, Case{-1, 0}, Case{0.5f, 0.5f}}) {
        SCOPED_TRACE(c.value);
        slider->setfillamount(c.sameAs);
        const float expected = Settled();
        // Without this move the bar would already rest at the expected place, and a call that did
        // nothing would pass. The 0.5 row goes to 0 first, the other two to 0.25.
        slider->setfillamount(c.value == c.sameAs ? 0.f : 0.25f);  // move away first
        Settled();
        slider->setfillamount(c.value);
        EXPECT_FLOAT_EQ(Settled(), expected);
        EXPECT_FLOAT_EQ(slider->val, c.value) << "the request is kept as asked";
        EXPECT_FLOAT_EQ(rect->sizeDelta.y, -10) << "the height offset is left alone";
    }
}

TEST_F(Hud, TheBarEasesOverAFifthOfASecond) {
    // Settling at empty first gives the ease a known start, an inset of 300 on its way to 0.
    slider->setfillamount(0);
    Settled();
    slider->setfillamount(1);
    Step();
    const float early = -rect->sizeDelta.x;
    EXPECT_LT(early, 300);
    EXPECT_GT(early, 0) << "on its way, not there yet";
    StepSeconds(0.1f);
    EXPECT_GT(-rect->sizeDelta.x, 0);
    // The two waits alone add up to 0.25 s, which is past the end of the ease, so the inset must
    // be exactly at its target.
    StepSeconds(0.15f);
    EXPECT_FLOAT_EQ(-rect->sizeDelta.x, 0);
}

using Panels = testing_support::TestWorld;

TEST_F(Panels, ShowTwoCoinsPerKillAndWireTheirControlsOnce) {
    GameObject* failObj = Make("Fail");
    GameObject* winObj = Make("Win");
    // The list type is spelled out because the two elements are pointers to different classes,
    // from which a common type cannot be deduced.
    for (ResultPanel* panel : std::initializer_list<ResultPanel*>{failObj->AddComponent<FailPanel>(),
                                                                  winObj->AddComponent<WinPanel>()}) {
        SCOPED_TRACE(panel->TypeName());
        panel->CoinsCollectedText = Make("Coins")->AddComponent<Text>();
        panel->ReloadLevelButton = Make("Reload")->AddComponent<Button>();
        // Hidden first, so that the activeSelf check below shows that Initialize opened the panel.
        panel->gameObject()->SetActive(false);

        panel->Initialize(17);
        EXPECT_EQ(panel->CoinsCollectedText->text, "34");
        EXPECT_TRUE(panel->gameObject()->activeSelf());
        // The second call replaces the text, giving 0 and not 34 again, and also sets up the
        // listener count check below.
        panel->Initialize(0);
        EXPECT_EQ(panel->CoinsCollectedText->text, "0");
        EXPECT_EQ(panel->ReloadLevelButton->onClick.ListenerCount(), 1)
            << "a second call does not wire twice";
    }
}

TEST_F(Panels, WhatDoubleCoinsPaidShowsApartFromTheKillsCoins) {
    auto* gm = Make("GameManager")->AddComponent<GameManager>();
    auto* panel = Make("Win")->AddComponent<WinPanel>();
    panel->CoinsCollectedText = Make("Coins")->AddComponent<Text>();
    panel->BonusCoinsText = Make("Bonus")->AddComponent<Text>();

    panel->Initialize(10);
    EXPECT_EQ(panel->CoinsCollectedText->text, "20");
    EXPECT_FALSE(panel->BonusCoinsText->gameObject()->activeSelf()) << "nothing paid on top: no line";

    // The bonus is set between the two calls because Initialize is what picks it up. It gets its
    // own line: the kills' text stays at 20 and does not become 26.
    gm->bonusCoins = 6;
    panel->Initialize(10);
    EXPECT_EQ(panel->CoinsCollectedText->text, "20");
    EXPECT_EQ(panel->BonusCoinsText->text, "+6 from double coins");
    EXPECT_TRUE(panel->BonusCoinsText->gameObject()->activeSelf());
}

TEST_F(Panels, TheMusicDucksWhileAResultPanelIsOpen) {
    Audio audio;
    Audio::SetCurrent(&audio);
    // Each kind of panel is opened twice, to cover both ways it can go away: being deactivated and
    // being destroyed while still open.
    for (bool win : {false, true}) {
        GameObject* obj = Make(win ? "Win" : "Fail");
        // Both branches are cast to the base class because a conditional expression needs one
        // common type, and the two panel pointers have none of their own.
        ResultPanel* panel = win ? static_cast<ResultPanel*>(obj->AddComponent<WinPanel>())
                                 : static_cast<ResultPanel*>(obj->AddComponent<FailPanel>());
        obj->SetActive(false);
        EXPECT_FALSE(audio.MusicDucked());
        panel->Initialize(3);
        EXPECT_TRUE(audio.MusicDucked());
        obj->SetActive(false);
        EXPECT_FALSE(audio.MusicDucked()) << "closed: the music comes back";
        panel->Initialize(3);
        scene().Destroy(obj);
        // The step lets the destruction run its course before the music is checked.
        Step();
        EXPECT_FALSE(audio.MusicDucked()) << "gone with its scene: the next one is not ducked";
    }
    // audio is local to this test, so the current pointer must not outlast it.
    Audio::SetCurrent(nullptr);
}

}  // namespace
