#pragma once
#include "units/MeleeHandler.h"

namespace game {

// A distinct component type for the templates; behaves as a melee unit.
class HeavyHandler : public MeleeHandler {
    PLATFORM_COMPONENT(HeavyHandler)
};

}  // namespace game
