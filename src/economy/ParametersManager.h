#pragma once
// The battle's powerup registry: one PowerupParameter per UpgradeType, indexed by the kind's number.
// The first six kinds are wired to their effects at the game manager's first run; values live for
// one battle only (a reload of the level starts again from the defaults).
#include <vector>

#include "core/Enums.h"
#include "core/Interfaces.h"
#include "core/Singleton.h"
#include "economy/PowerupParameter.h"

namespace game {

class ParametersManager : public Singleton<ParametersManager>, public IParameters {
    PLATFORM_COMPONENT(ParametersManager)
public:
    // Entry i is the record of the kind numbered i; entries 0 to 5 are required.
    std::vector<PowerupParameter> powerupParameters;

    void InitializeParameters() override;

    // nullptr, after a warning, for a kind the array has no entry for.
    PowerupParameter* GetParameterByType(UpgradeType type);
    void IncrementParameter(UpgradeType type, float incrementValue);
    void IncreaseByPercent(UpgradeType type, float percent);
    void UsePowerup(UpgradeType type, int count);
    // The value before consuming: all of it (truncated) when `useall`, else `usingamount`.
    float GetParameterCurrentValue(UpgradeType type, bool useall, int usingamount);
    float GetValueBasedOnPercent(UpgradeType type, float amount, bool useall, int usingAmount);
    // The current value (truncated) with the current value as a percentage chance, else 0.
    int ShuffleChanceBasedPowerup(UpgradeType type);
    void RefreshPlayerStats(float, float) {}
    void ShowEffects(UpgradeType) {}

    // The effects; each is given the accumulated value.
    void HandleCastleMaxHealth(float currentval, float lastval);
    void HandleCastleHeal(float currentval, float lastval);
    void HealPlayers(float currentval, float lastval);
    void StartWithMoreMeat(float currentval, float lastval);
    void HandleDoubleDamageHealth(float currentval, float lastval);
    void HandleDoubleCoin(float currentval, float lastval);
};

}  // namespace game
