#pragma once
// Keeps a world label or sprite tilted towards the camera at a fixed 30 degrees, and mirrored back
// once when both it and its parent face the same way.
#include "platform/Component.h"

namespace game {

class lookAtCamera : public platform::Component {
    PLATFORM_COMPONENT(lookAtCamera)
public:
    static constexpr float TiltDegrees = 30;

    bool IgnoreRot = false;

    // The first run's mirroring test, then the tilt, whatever IgnoreRot says.
    void Rot();

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void FlipIfUnmirrored();
    void Tilt();
};

}  // namespace game
