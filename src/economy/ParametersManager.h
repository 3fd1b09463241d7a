#pragma once
#include "core/Singleton.h"

namespace game {

// Completed by the powerup parameters work.
class ParametersManager : public Singleton<ParametersManager> {
    PLATFORM_COMPONENT(ParametersManager)
public:
    void InitializeParameters();
};

}  // namespace game
