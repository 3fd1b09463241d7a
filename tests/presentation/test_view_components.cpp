// The small view components: the tutorial finger, the camera-facing tilt, key bindings, touch deltas.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/InputSystem.h"
#include "platform/RectTransform.h"
#include "platform/TweenSystem.h"
#include "presentation/Fingertracker.h"
#include "presentation/KeyCodeCommands.h"
#include "presentation/MobileInputManager.h"
#include "presentation/lookAtCamera.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;
using namespace game;

class ViewComponents : public testing_support::TestWorld {
protected:
    ViewComponents() : input(false) { engine.AddSystem(&input); }

    // Feeds input to a single frame. The injector is cleared afterwards so that a later plain Step
    // does not send the same events again, though a key that went down stays held.
    void Frame(std::function<void(Input&)> inject) {
        input.injector = std::move(inject);
        Step();
        input.injector = nullptr;
    }

    InputSystem input;
};

TEST_F(ViewComponents, TheFingerSnapsWhenTheStepIsLargeAndStaysPutWhenItIsNone) {
    struct Case {
        float smoothSpeed;
        bool moves;
    };
    // The step is the speed times the frame time: 1e6 over 60 is far above 1, so the finger lands
    // on its goal in one frame. Zero and negative speeds must not move it, not even backwards.
    for (Case c : {Case{1e6f, true}, Case{0, false}, Case{-5, false}}) {
        SCOPED_TRACE(c.smoothSpeed);
        GameObject* o = Make("Finger");
        auto* rect = o->AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->SetPivotPosition({100, 100});
        auto* finger = o->AddComponent<Fingertracker>();
        finger->smoothSpeed = c.smoothSpeed;
        finger->offset = {20, -30, 0};
        Frame([](Input& in) { in.InjectPointerMove({500, 700}); });
        // The goal is the pointer plus the offset: 500 + 20 and 700 - 30.
        EXPECT_EQ(rect->PivotPosition(), c.moves ? Vector2(520, 670) : Vector2(100, 100));
        scene().Destroy(o);
        Step();
    }
}

// At 30 the factor is 30 / 60 = 0.5, so the first frame goes from 0 to 2 on the way to 4, and the
// next from 2 to 1 on the way to the pointer at 0.
TEST_F(ViewComponents, TheFingerEasesTowardsAWorldTargetThenBackToThePointer) {
    GameObject* o = Make("Finger");
    auto* finger = o->AddComponent<Fingertracker>();
    finger->smoothSpeed = 30;  // half the way per 1/60 s frame
    Transform* target = Make("Target")->transform();
    target->SetPosition({4, 0, 0});
    finger->SetTarget(target);
    Step();
    EXPECT_FLOAT_EQ(o->transform()->Position().x, 2) << "no camera: the target's point as it is";
    // Without a target the finger follows the pointer again.
    finger->RvokeTarget();
    Frame([](Input& in) { in.InjectPointerDown({0, 0}); });
    EXPECT_FLOAT_EQ(o->transform()->Position().x, 1) << "back towards the pointer";
}

// The x scale is negated only when both the parent's and the object's own are positive; if either
// is negative, it stays as it was.
TEST_F(ViewComponents, LookAtCameraMirrorsOnceAndOnlyWhenNothingIsMirroredYet) {
    struct Case {
        float parentX, ownX, expected;
    };
    for (Case c : {Case{1, 1, -1}, Case{1, -1, -1}, Case{-1, 1, 1}, Case{-1, -1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.parentX << " " << c.ownX);
        GameObject* parent = Make("Parent");
        parent->transform()->localScale = {c.parentX, 1, 1};
        GameObject* o = Make("Label", parent->transform());
        // The y and z values differ from 1 and from each other, so a change to either would show.
        o->transform()->localScale = {c.ownX, 2, 3};
        auto* look = o->AddComponent<lookAtCamera>();
        Step();
        EXPECT_EQ(o->transform()->localScale, Vector3(c.expected, 2, 3));
        // Called twice because a flip on each call would cancel itself out and go unseen after an
        // even number; the first-run mirror makes a single stray flip show too.
        look->Rot();
        look->Rot();
        EXPECT_EQ(o->transform()->localScale.x, c.expected) << "Rot leaves what first run settled";
        scene().Destroy(parent);
        Step();
    }

    GameObject* o = Make("Fresh");
    auto* look = o->AddComponent<lookAtCamera>();
    look->IgnoreRot = true;
    look->Rot();  // before its first run: mirrors, then first run finds it mirrored
    look->Rot();
    Step();
    EXPECT_EQ(o->transform()->localScale.x, -1);
    EXPECT_NEAR(o->transform()->EulerAngles().x, 30, 1e-3) << "Rot tilts whatever IgnoreRot says";
    // Takes the tilt away, so the next frame shows whether the component puts it back.
    o->transform()->SetEulerAngles({0, 0, 0});
    Step();
    EXPECT_NEAR(o->transform()->EulerAngles().x, 0, 1e-3) << "IgnoreRot skips the per-frame tilt";
    look->IgnoreRot = false;
    Step();
    EXPECT_NEAR(o->transform()->EulerAngles().x, 30, 1e-3);
}

// P is bound twice, around space, so the test covers both a shared key and the firing order.
TEST_F(ViewComponents, KeyBindingsFireOnTheFrameTheirKeyGoesDownInListOrder) {
    auto* keys = Make("Keys")->AddComponent<KeyCodeCommands>();
    keys->keyCodesDefined.resize(3);
    std::vector<char> fired;
    const SDL_Keycode codes[] = {SDLK_p, SDLK_SPACE, SDLK_p};
    const char names[] = {'a', 'b', 'c'};
    for (int i = 0; i < 3; ++i) {
        keys->keyCodesDefined[i].keycode = codes[i];
        // The name is captured by value, as each listener needs its own; the list is captured by
        // reference, so all of them append to the same one.
        keys->keyCodesDefined[i].WhatToDo.AddListener([&fired, n = names[i]] { fired.push_back(n); });
    }
    Frame([](Input& in) {
        // Space is sent before P, yet a must fire first: the order comes from the list, not from
        // the events.
        in.InjectKey(SDLK_SPACE, true);
        in.InjectKey(SDLK_p, true);
    });
    EXPECT_EQ(fired, (std::vector<char>{'a', 'b', 'c'}));
    Step();  // still held
    EXPECT_EQ(fired.size(), 3u);
}

// Uses the static accessors, which read the component created here, and takes one touch through
// its phases.
TEST_F(ViewComponents, TouchDeltasCountOnlyForAMovingFirstTouch) {
    Make("Input")->AddComponent<MobileInputManager>();
    ASSERT_NE(MobileInputManager::instance(), nullptr);
    EXPECT_EQ(MobileInputManager::mobileX(), 0) << "no touch";
    Frame([](Input& in) { in.InjectTouch(1, TouchPhase::Began, {100, 100}); });
    EXPECT_EQ(MobileInputManager::mobileX(), 0) << "began";
    // The delta is measured from the previous position: 130 - 100 = 30 and 90 - 100 = -10.
    Frame([](Input& in) { in.InjectTouch(1, TouchPhase::Moved, {130, 90}); });
    EXPECT_EQ(MobileInputManager::mobileX(), 30);
    EXPECT_EQ(MobileInputManager::mobileY(), -10);
    Frame([](Input& in) { in.InjectTouch(1, TouchPhase::Stationary, {130, 90}); });
    EXPECT_EQ(MobileInputManager::mobileX(), 0) << "stationary";
    EXPECT_EQ(MobileInputManager::mobileY(), 0);
    // The touch ends 20 right of and 30 below its last position, yet reads 0, because only the
    // Moved phase counts.
    Frame([](Input& in) { in.InjectTouch(1, TouchPhase::Ended, {150, 60}); });
    EXPECT_EQ(MobileInputManager::mobileX(), 0) << "ended";
    EXPECT_EQ(MobileInputManager::mobileY(), 0);
}

}  // namespace
