// The camera controller: the follow modes' smoothing, and the free mode's pan, limits and zoom.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/InputSystem.h"
#include "platform/TweenSystem.h"
#include "presentation/cameraController.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;
using namespace game;

class CameraControl : public testing_support::TestWorld {
protected:
    // The constructor runs no frame, so each test can still set the mode, limits and zoom before
    // the controller's first run. The input system is a member registered by address and has to
    // live as long as the engine uses it.
    CameraControl() : input(false) {
        engine.AddSystem(&input);
        GameObject* camObj = Make("Main Camera");
        camObj->tag = "MainCamera";
        camObj->transform()->SetPosition({0, 0, -10});
        cam = camObj->AddComponent<Camera>();
        cam->orthographicSize = 10;
        castle = Make("Castle")->transform();
        castle->SetPosition({0, -8, 0});
        control = camObj->AddComponent<cameraController>();
        control->target = castle;
    }

    // Runs one frame with `inject` feeding its input.
    void Frame(std::function<void(Input&)> inject) {
        // The injector is called during the Step and removed after it, so the same events are not
        // fed again by later steps.
        input.injector = std::move(inject);
        Step();
        input.injector = nullptr;
    }
    Vector3 CamAt() const { return cam->transform()->Position(); }

    InputSystem input;
    Camera* cam = nullptr;
    Transform* castle = nullptr;
    cameraController* control = nullptr;
};

TEST_F(CameraControl, GameCamSettlesOnTheTargetPlusOffsetWithoutOvershoot) {
    control->cameratype = cameraController::CameraType::GameCam;
    control->offset = {0, 8, -10};
    control->RotGame = {10, 0, 0};
    cam->transform()->SetPosition({3, 4, -10});
    // The castle's (0, -8, 0) plus the offset (0, 8, -10). The camera starts up and to the right
    // of it, so going past the goal would show as a negative x or y.
    const Vector3 goal(0, 0, -10);
    const float start = glm::length(CamAt() - goal);
    float last = start;
    for (int frame = 1; frame <= 180; ++frame) {
        Step();
        const Vector3 p = CamAt();
        EXPECT_GE(p.x, goal.x) << "frame " << frame << ": never past the goal";
        EXPECT_GE(p.y, goal.y) << "frame " << frame;
        // The distance may not grow from frame to frame, apart from a tiny allowance for rounding
        // once the camera has nearly settled.
        EXPECT_LE(glm::length(p - goal), last + 1e-6f) << "frame " << frame << ": always closer";
        last = glm::length(p - goal);
        if (frame == 30) {
            EXPECT_LT(last, start * 0.5f) << "most of the way in half a second";
        }
    }
    EXPECT_LT(last, 0.01f);
    const Vector3 euler = cam->transform()->EulerAngles();
    EXPECT_NEAR(euler.x, 10, 0.01f) << "and turned to RotGame";
}

TEST(SmoothDampTest, AFastApproachStopsOnTheGoalAndNoStepChangesNothing) {
    float velocity = 30;  // rushing at the goal: a plain step would carry it past
    // At a speed of 30 a step of 0.1 seconds would cover 3 units, while the goal is 1 away. The
    // result is held on the goal and the velocity, passed by reference, is cleared so that the
    // next step does not start with the old rush.
    EXPECT_FLOAT_EQ(SmoothDamp(0, 1, velocity, 0.5f, 0.1f), 1);
    EXPECT_FLOAT_EQ(velocity, 0);
    velocity = 2;
    // With a time step of 0 both the value and the velocity come back unchanged, so the motion can
    // carry on after a pause.
    EXPECT_FLOAT_EQ(SmoothDamp(0.25f, 1, velocity, 0.5f, 0), 0.25f) << "paused: where it was";
    EXPECT_FLOAT_EQ(velocity, 2);
}

TEST_F(CameraControl, FollowAxesLeftOutKeepTheCamerasOwn) {
    control->cameratype = cameraController::CameraType::GameCam;
    control->offset = {0, 8, -10};
    // A factor of 0 leaves that axis out. The castle is at x = 3 but the camera keeps its x of 0,
    // while y still goes from 2 to -8 + 8 = 0.
    control->followAxes = {0, 1, 1};
    castle->SetPosition({3, -8, 0});
    cam->transform()->SetPosition({0, 2, -10});
    StepSeconds(3);
    EXPECT_FLOAT_EQ(CamAt().x, 0) << "the castle slides sideways; the view stays";
    EXPECT_NEAR(CamAt().y, 0, 0.01f);
}

TEST_F(CameraControl, TheWheelMovesTheTargetZoomWithinItsLimitsAndTheViewFollows) {
    control->cameratype = cameraController::CameraType::FreeMove;
    // Limits this wide keep panning bounds out of a test that is about zoom.
    control->panLimitMin = {-100, -100};
    control->panLimitMax = {100, 100};
    cam->orthographicSize = 20;
    // The controller takes its wanted zoom from the camera on its first run, so the size has to be
    // set before this step.
    Step();
    ASSERT_FLOAT_EQ(control->TargetZoom(), 20) << "taken from the camera at first run";
    Frame([](Input& in) { in.InjectScroll(1); });  // axis 0.1
    // One notch is 0.1 on the axis and takes 10 off the zoom, so 20 becomes 10. The next notch
    // would give 0 and is held at 5.
    EXPECT_FLOAT_EQ(control->TargetZoom(), 10);
    Frame([](Input& in) { in.InjectScroll(1); });
    EXPECT_FLOAT_EQ(control->TargetZoom(), 5) << "held at minZoom";
    Frame([](Input& in) { in.InjectScroll(-3); });
    // Three notches back add 30 to 5, and 35 is held at 20. Two notches in then give 0, which is
    // again held at 5.
    EXPECT_FLOAT_EQ(control->TargetZoom(), 20) << "and at maxZoom";
    Frame([](Input& in) { in.InjectScroll(2); });
    EXPECT_FLOAT_EQ(control->TargetZoom(), 5);
    // Only the wanted zoom jumps; the camera's own size is read here to show that it still has
    // some way to go.
    const float before = cam->orthographicSize;
    StepSeconds(0.1f);
    EXPECT_LT(cam->orthographicSize, before) << "the view eases towards the wanted zoom";
    StepSeconds(2);
    EXPECT_NEAR(cam->orthographicSize, 5, 0.01f);
}

TEST_F(CameraControl, DraggingPansTheOtherWayAtPanSpeedWithinTheLimits) {
    control->cameratype = cameraController::CameraType::FreeMove;
    control->panLimitMin = {-3, -6};
    control->panLimitMax = {3, 6};
    Step();
    const Vector2 centre(540, 960);
    // Distances are written in world units and turned into pixels, so the expected pan does not
    // depend on the screen size.
    const float ppu = cam->PixelsPerUnit();
    Frame([&](Input& in) { in.InjectPointerDown(centre); });
    EXPECT_EQ(CamAt(), Vector3(0, 0, -10)) << "a press only marks where the drag began";
    Frame([&](Input& in) { in.InjectPointerMove(centre + Vector2(2 * ppu, 0)); });
    EXPECT_NEAR(CamAt().x, -1, 1e-4) << "2 units right at pan speed 0.5: 1 unit left";
    EXPECT_NEAR(CamAt().y, 0, 1e-4);
    // Dragging 30 units down at a pan speed of 0.5 would raise the camera by 15, well past the
    // upper limit of 6.
    Frame([&](Input& in) { in.InjectPointerMove(centre + Vector2(0, -30 * ppu)); });
    EXPECT_FLOAT_EQ(CamAt().y, 6) << "put back on the limit in the same frame";
    EXPECT_FLOAT_EQ(CamAt().z, -10) << "the depth never changes";
    // Ends the drag, so that the next step tests the limits alone.
    Frame([&](Input& in) { in.InjectPointerUp(centre); });

    // The camera is put outside the limits with no input at all. The step still brings both axes
    // back, which shows that the limits are applied without a drag too.
    cam->transform()->SetPosition({10, -20, -10});
    Step();
    EXPECT_EQ(CamAt(), Vector3(3, -6, -10));
}

TEST_F(CameraControl, OneFingerDownStopsTheMouseFromPanning) {
    control->cameratype = cameraController::CameraType::FreeMove;
    control->panLimitMin = {-100, -100};
    control->panLimitMax = {100, 100};
    Step();
    Frame([](Input& in) { in.InjectPointerDown({540, 960}); });
    Frame([](Input& in) { in.InjectTouch(1, TouchPhase::Began, {200, 300}); });
    // The finger is reported again as stationary, so it still counts as down in the frame in which
    // the mouse moves 360 pixels.
    Frame([](Input& in) {
        in.InjectTouch(1, TouchPhase::Stationary, {200, 300});
        in.InjectPointerMove({900, 960});
    });
    EXPECT_EQ(CamAt(), Vector3(0, 0, -10)) << "the held mouse does not pan while a finger is down";

    // The finger itself pans when it moves.
    Frame([](Input& in) { in.InjectTouch(1, TouchPhase::Moved, {400, 300}); });
    // The finger went 200 pixels to the right, so the camera moves left, as it does when the mouse
    // drags.
    EXPECT_LT(CamAt().x, 0);
}

TEST_F(CameraControl, SpreadingTwoFingersZoomsIn) {
    control->cameratype = cameraController::CameraType::FreeMove;
    control->panLimitMin = {-100, -100};
    control->panLimitMax = {100, 100};
    // A start of 15 leaves room on both sides, so the result of 11 is not altered by the zoom
    // limits of 5 and 20.
    cam->orthographicSize = 15;
    Step();
    Frame([](Input& in) {
        in.InjectTouch(1, TouchPhase::Began, {400, 960});
        in.InjectTouch(2, TouchPhase::Began, {680, 960});
    });
    // The fingers move 20 pixels each in opposite directions, so their distance grows from 280 to
    // 320 while their midpoint stays put.
    Frame([](Input& in) {
        in.InjectTouch(1, TouchPhase::Moved, {380, 960});
        in.InjectTouch(2, TouchPhase::Moved, {700, 960});
    });
    // The 40 extra pixels at 0.1 per pixel take 4 off the wanted zoom, giving 11. A smaller size
    // shows less of the world, so this zooms in.
    EXPECT_FLOAT_EQ(control->TargetZoom(), 15 - 40 * 0.1f);
    EXPECT_EQ(CamAt(), Vector3(0, 0, -10)) << "a pinch does not pan";
}

}  // namespace
