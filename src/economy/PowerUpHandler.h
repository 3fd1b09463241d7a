#pragma once
#include "platform/Component.h"

namespace game {

// Completed by the powerup work.
class PowerUpHandler : public platform::Component {
    PLATFORM_COMPONENT(PowerUpHandler)
};

}  // namespace game
