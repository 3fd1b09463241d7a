#pragma once
#include "core/Interfaces.h"
#include "platform/Component.h"

namespace game {

// Completed by the powerup work.
class PowerUpHandler : public platform::Component, public IPowerUpBonuses {
    PLATFORM_COMPONENT(PowerUpHandler)
public:
    // The player's troops add these to their reach and damage at every use.
    int eyesightIncreaseCount = 0;
    bool isEyesightPowerupActivated = false;
    int strengthIncreaseCount = 0;
    bool isStrengthPowerupActivated = false;
    int eyesightValue() const override { return _eyesightValue; }
    int strengthValue() const override { return _strengthValue; }
    // The first call only arms the bonus; every later one adds its step.
    void IncreaseEyesightSight();
    void IncreaseStrengthSight();

private:
    int _eyesightValue = 0;
    int _strengthValue = 0;
};

}  // namespace game
