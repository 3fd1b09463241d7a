#include "economy/PowerUpHandler.h"

namespace game {

void PowerUpHandler::IncreaseEyesightSight() {
    if (!isEyesightPowerupActivated) {
        isEyesightPowerupActivated = true;
        return;
    }
    _eyesightValue += eyesightIncreaseCount;
}

void PowerUpHandler::IncreaseStrengthSight() {
    if (!isStrengthPowerupActivated) {
        isStrengthPowerupActivated = true;
        return;
    }
    _strengthValue += strengthIncreaseCount;
}

}  // namespace game
