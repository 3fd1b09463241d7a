#pragma once
// Spins its object in its own space: `eulerAngles` degrees per second on each axis, times `speed`.
#include "platform/Component.h"
#include "platform/Vector.h"

namespace game {

class Rotate : public platform::Component {
    PLATFORM_COMPONENT(Rotate)
public:
    float speed = 1;
    platform::Vector3 eulerAngles{0, 0, 0};

protected:
    void OnUpdate() override;
};

}  // namespace game
