#pragma once
// Drives the view after every per-frame update, so it sees where its target ended the frame. Two
// follow modes ease the controller's own object towards the target plus an offset and turn it
// towards a fixed orientation; the free mode pans the main camera by dragging (a finger or the
// mouse) within limits and keeps a target zoom from pinching and the wheel, which the camera's
// size eases to.
//
// The field lies in the world's x-y plane and the camera looks along z, so panning moves the view
// along x and y, `panLimitMin`/`panLimitMax` bound x (first component) and y (second), and z is
// left alone.
#include "core/Singleton.h"
#include "platform/Camera.h"
#include "platform/EnumNames.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "platform/Vector.h"

namespace game {

class cameraController : public Singleton<cameraController> {
    PLATFORM_COMPONENT(cameraController)
public:
    enum class CameraType : std::int32_t { MinigameCam = 0, GameCam = 1, FreeMove = 2 };
    static constexpr platform::EnumName<CameraType> CameraTypeNames[] = {
        {"MinigameCam", CameraType::MinigameCam},
        {"GameCam", CameraType::GameCam},
        {"FreeMove", CameraType::FreeMove},
    };
    friend constexpr std::span<const platform::EnumName<CameraType>> EnumNames(CameraType) {
        return CameraTypeNames;
    }

    static constexpr float FollowSmoothTime = 0.5f;
    static constexpr float GameCamTurnRate = 3.f;

    platform::Ref<platform::Transform> target;
    platform::Vector3 offset{0, 0, 0};
    platform::Vector3 minigameOffset{0, 0, 0};
    platform::Vector3 RotGame{0, 0, 0};
    platform::Vector3 RotMinigame{0, 0, 0};
    float panSpeed = 0.5f;
    float zoomSpeed = 0.1f;
    float minZoom = 5;
    float maxZoom = 20;
    float zoomSmoothTime = 0.2f;
    platform::Vector2 panLimitMin{0, 0};
    platform::Vector2 panLimitMax{0, 0};
    CameraType cameratype = CameraType::MinigameCam;
    // Which axes of the target the follow modes track (1 follows, 0 keeps the camera's own).
    platform::Vector3 followAxes{1, 1, 1};

    void SwitchCameraEditor();

    float TargetZoom() const { return _targetZoom; }

protected:
    void OnStart() override;
    void OnLateUpdate() override;

private:
    void Follow(const platform::Vector3& targetPosition, const platform::Vector3& off,
                const platform::Vector3& euler, float turn);
    void FreeMove();
    void Pan(platform::Camera& cam, platform::Vector2 screenPoint);
    void ClampZoom(float value);

    platform::Vector3 _velocity{0, 0, 0};
    platform::Vector3 _dragOrigin{0, 0, 0};
    float _targetZoom = 0;
    float _zoomVelocity = 0;
};

static_assert(platform::CoversEnum(cameraController::CameraTypeNames));

// The critically damped approach: reaches `target` in about `smoothTime` and never passes it.
// `velocity` is carried from call to call. A step of 0 changes nothing.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace game
