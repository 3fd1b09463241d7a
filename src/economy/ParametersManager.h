#pragma once
#include "core/Interfaces.h"
#include "core/Singleton.h"

namespace game {

// Completed by the powerup parameters work.
class ParametersManager : public Singleton<ParametersManager>, public IParameters {
    PLATFORM_COMPONENT(ParametersManager)
public:
    void InitializeParameters() override;
};

}  // namespace game
