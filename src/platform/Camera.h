#pragma once
// An orthographic camera looking down at the field. It shows `orthographicSize` world units above and
// below its transform's (x, y) and as much sideways as the 1080x1920 canvas allows. Screen points are
// canvas units, y up, origin bottom-left.
#include <vector>

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Vector.h"

namespace platform {

class Camera final : public Component {
    PLATFORM_COMPONENT(Camera)
public:
    Camera() = default;

    // Half the visible world height.
    float orthographicSize = 10;
    Color backgroundColor{0.22f, 0.36f, 0.25f, 1};

    // Canvas units per world unit.
    float PixelsPerUnit() const;
    // Screen x, y in canvas units; z is the world z, untouched.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // The world point under a screen point, at z 0 (the screen z is ignored).
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // The world rectangle the canvas shows.
    Vector2 ViewMin() const;
    Vector2 ViewMax() const;

    // The enabled camera tagged "MainCamera", else the first enabled one; nullptr when none is.
    static Camera* main() { return _main; }
    // The choice is made when cameras are enabled, disabled or started; call this after retagging
    // a camera at run time.
    static void RefreshMain();

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    Vector2 Centre() const;
    float HalfHeight() const;

    static inline std::vector<Camera*> _enabled;
    static inline Camera* _main = nullptr;
};

}  // namespace platform
