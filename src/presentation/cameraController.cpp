/*
 * Late in the frame the camera mode picks one routine. The follow modes share one easing path that
 * moves this component's own transform, while the free mode turns input into a shift of the main
 * camera and a wanted zoom. Both rest on SmoothDamp, whose speed must survive between frames, so
 * each eased quantity keeps its own velocity: one per axis for position and one for zoom. OnStart
 * seeds the wanted zoom with the camera's present size, so nothing drifts before the first input.
 */
#include "presentation/cameraController.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Time.h"

namespace game {

using platform::Vector2;
using platform::Vector3;

// From 0 towards 10 at rest, with smoothTime 0.5 and dt 0.1, omega is 4 and decay about 0.67,
// giving about 0.62 and a speed of about 10.7.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Written as a negation so that a NaN step is turned away too.
    if (!(dt > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1, so a long step cannot blow up.
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Past the goal this step: stop on it.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

void cameraController::OnStart() {
    const platform::Camera* cam = platform::Camera::main();
    _targetZoom = cam ? cam->orthographicSize : 0;
}

void cameraController::OnLateUpdate() {
    // The follow modes have nothing to follow without a target; the free mode needs none.
    switch (cameratype) {
        case CameraType::GameCam:
            if (target) Follow(target->Position(), offset, RotGame, GameCamTurnRate);
            break;
        case CameraType::MinigameCam:
            if (target) Follow(target->Position(), minigameOffset, RotMinigame, 1.f);
            break;
        case CameraType::FreeMove:
            FreeMove();
            break;
    }
}

void cameraController::Follow(const Vector3& targetPosition, const Vector3& off, const Vector3& euler,
                              float turn) {
    platform::Transform* t = transform();
    const float dt = platform::Time::deltaTime();
    const Vector3 here = t->Position();
    Vector3 goal = targetPosition + off;
    Vector3 next = here;
    for (int i = 0; i < 3; ++i) {
        // A locked axis gets its own position as its goal, leaving no distance to cover.
        if (followAxes[i] == 0) goal[i] = here[i];
        next[i] = SmoothDamp(here[i], goal[i], _velocity[i], FollowSmoothTime, dt);
    }
    const platform::Quaternion from = t->localRotation;
    platform::Quaternion to = platform::QuaternionFromEuler(euler);
    if (glm::dot(from, to) < 0) to = -to;  // the short way round
    // The share of the remaining turn taken this frame: 0.06 for turn 3 and dt 0.02. The cap keeps
    // a long frame from turning beyond the goal.
    const float s = std::clamp(turn * dt, 0.f, 1.f);
    // A weighted sum of two unit quaternions is shorter than 1, hence the normalizing.
    t->localRotation = glm::normalize(from * (1 - s) + to * s);
    t->SetPosition(next);
}

void cameraController::ClampZoom(float value) {
    // Lower bound first, as the limits are tested.
    _targetZoom = value < minZoom ? minZoom : (value > maxZoom ? maxZoom : value);
}

// The drag origin is a world point and stays put: as the camera moves, the point under the finger
// nears it. At panSpeed 0.5 a gap of 4 moves the camera by 2.
void cameraController::Pan(platform::Camera& cam, Vector2 screenPoint) {
    const Vector3 current = cam.ScreenToWorldPoint(Vector3(screenPoint, 0));
    platform::Transform* t = cam.transform();
    t->SetPosition(t->Position() + Vector3((_dragOrigin.x - current.x) * panSpeed,
                                           (_dragOrigin.y - current.y) * panSpeed, 0));
}

void cameraController::FreeMove() {
    platform::Camera* cam = platform::Camera::main();
    if (!cam) return;
    using platform::Input;
    const float wheel = Input::GetAxis("Mouse ScrollWheel");
    // Scrolling up shrinks the view: a wheel value of 0.1 at zoomSpeed 0.1 takes 10 off the wanted
    // size.
    if (wheel != 0) ClampZoom(_targetZoom + wheel * -1000.f * zoomSpeed);

    const int touches = Input::touchCount();
    if (touches == 1) {
        const platform::Touch touch = Input::GetTouch(0);
        if (touch.phase == platform::TouchPhase::Began)
            _dragOrigin = cam->ScreenToWorldPoint(Vector3(touch.position, 0));
        if (touch.phase == platform::TouchPhase::Moved) Pan(*cam, touch.position);
    } else if (touches == 2) {
        const platform::Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
        // Stepping each finger back by its delta gives the earlier spread; growing from 200 to 250
        // at zoomSpeed 0.1 lowers the wanted size by 5.
        const float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
        const float now = glm::length(a.position - b.position);
        ClampZoom(_targetZoom - (now - before) * zoomSpeed);
    } else if (Input::GetMouseButtonDown(0)) {
        _dragOrigin = cam->ScreenToWorldPoint(Vector3(Input::mousePosition(), 0));
    } else if (Input::GetMouseButton(0)) {
        Pan(*cam, Input::mousePosition());
    }

    platform::Transform* t = cam->transform();
    Vector3 p = t->Position();
    p.x = p.x < panLimitMin.x ? panLimitMin.x : (p.x > panLimitMax.x ? panLimitMax.x : p.x);
    p.y = p.y < panLimitMin.y ? panLimitMin.y : (p.y > panLimitMax.y ? panLimitMax.y : p.y);
    t->SetPosition(p);

    // The view follows the wanted zoom, eased.
    cam->orthographicSize = SmoothDamp(cam->orthographicSize, _targetZoom, _zoomVelocity, zoomSmoothTime,
                                       platform::Time::deltaTime());
}

// Jumps straight to the mode's position, without easing or turning.
void cameraController::SwitchCameraEditor() {
    platform::Transform* t = transform();
    switch (cameratype) {
        case CameraType::MinigameCam:
            if (target) t->SetPosition(target->Position() + minigameOffset);
            break;
        case CameraType::GameCam:
            if (target) t->SetPosition(target->Position() + offset);
            break;
        case CameraType::FreeMove:
            t->SetPosition(Vector3(0, 0, 0));
            break;
    }
}

}  // namespace game
