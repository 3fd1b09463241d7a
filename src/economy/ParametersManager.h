#pragma once
// The battle's powerup registry: one PowerupParameter per powerup kind, found by its kind. The
// kinds of PowerupKinds are wired to their effects at the game manager's first run; values live
// for one battle only (a reload of the level starts again from the defaults).
#include <vector>

#include "core/Enums.h"
#include "core/Interfaces.h"
#include "core/Singleton.h"
#include "economy/PowerupParameter.h"

namespace game {

class ParametersManager : public Singleton<ParametersManager>, public IParameters {
    PLATFORM_COMPONENT(ParametersManager)
public:
    // One record per kind of PowerupKinds, in any order.
    std::vector<PowerupParameter> powerupParameters;

    using Effect = void (ParametersManager::*)(float currentval, float lastval);
    // One row of PowerupKinds (below).
    struct PowerupKind {
        UpgradeType type;
        float (*defaultValue)();  // the battle's starting value
        Effect effect;            // what every raise runs
        // The effect applies the running value itself (a second Meat crate gives the meat of both
        // raises): what a purchase gives is the value after it, not its increase.
        bool appliesTotal;
    };

    void InitializeParameters() override;

    // The record whose type is `type`; nullptr, after a warning, for a kind without one.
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

    // The castle health the player has bought, at the moment of asking.
    static float PersistedCastleHealth();
    // Its row's appliesTotal; false for a kind without a row.
    static bool AppliesTotal(UpgradeType type);
};

// One row per powerup kind. A new powerup is its UpgradeType value and name (Enums.h), a row
// here and its entries in powerups.json.
inline constexpr ParametersManager::PowerupKind PowerupKinds[] = {
    {UpgradeType::CastleMaxHealth, &ParametersManager::PersistedCastleHealth,
     &ParametersManager::HandleCastleMaxHealth, false},
    {UpgradeType::CastleHeal, [] { return 0.f; }, &ParametersManager::HandleCastleHeal, true},
    {UpgradeType::HealPlayers, [] { return 0.f; }, &ParametersManager::HealPlayers, true},
    {UpgradeType::StartWithMoreMeat, [] { return 5.f; }, &ParametersManager::StartWithMoreMeat, true},
    {UpgradeType::DoubleDamageNextWave, [] { return 0.f; }, &ParametersManager::HandleDoubleDamageHealth,
     false},
    {UpgradeType::DoubleCoinForNextWave, [] { return 0.f; }, &ParametersManager::HandleDoubleCoin, false},
};

}  // namespace game
