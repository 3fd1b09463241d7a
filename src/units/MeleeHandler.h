#pragma once
#include "units/CharacterHandler.h"

namespace game {

// A distinct component type for the templates; behaves as its base.
class MeleeHandler : public CharacterHandler {
    PLATFORM_COMPONENT(MeleeHandler)
};

}  // namespace game
