/*
 * Finds a powerup record by its kind, raises, reads or spends its value, and holds the effects
 * that carry a raise into the battle. InitializeParameters has to run first, because it ties each
 * record to the effect of its table row. Raises then go through the record, which runs the effect.
 * The effects reach the castle, the units, the meat and the flags through the game manager, and
 * change nothing when there is none.
 */
#include "economy/ParametersManager.h"

#include <cmath>

#include "core/GameManager.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace game {

namespace {

// Cuts towards zero: 7.9 gives 7 and -7.9 gives -7. The value must fit an int.
int Truncated(float v) {
    return static_cast<int>(std::trunc(v));
}

}  // namespace

float ParametersManager::PersistedCastleHealth() {
    const GameManager* gm = GameManager::Instance();
    return gm ? static_cast<float>(gm->CastleHealth()) : 0.f;
}

// Reads the table, not the records, so the answer does not depend on InitializeParameters having
// run.
bool ParametersManager::AppliesTotal(UpgradeType type) {
    for (const PowerupKind& k : PowerupKinds)
        if (k.type == type) return k.appliesTotal;
    return false;
}

void ParametersManager::InitializeParameters() {
    for (const PowerupKind& k : PowerupKinds) {
        PowerupParameter* p = GetParameterByType(k.type);
        // A row without a record is skipped after the lookup's warning; the other rows are still
        // wired.
        if (!p) continue;
        const Effect effect = k.effect;
        // The callback keeps a plain pointer to this manager, so it must not run once the manager
        // is gone.
        p->Initialize([this, effect](float c, float last) { (this->*effect)(c, last); }, k.defaultValue(),
                      true, this);
    }
}

PowerupParameter* ParametersManager::GetParameterByType(UpgradeType type) {
    // The first record of a kind wins. The pointer leads into the vector, so adding or removing
    // records can make it stale.
    for (PowerupParameter& p : powerupParameters)
        if (p.type == type) return &p;
    platform::Log::Warning("ParametersManager: no parameter for kind " +
                           std::to_string(static_cast<int>(type)));
    return nullptr;
}

void ParametersManager::IncrementParameter(UpgradeType type, float incrementValue) {
    if (PowerupParameter* p = GetParameterByType(type)) p->IncrementValue(incrementValue);
}

void ParametersManager::IncreaseByPercent(UpgradeType type, float percent) {
    if (PowerupParameter* p = GetParameterByType(type)) p->IncreaseByPercent(percent);
}

void ParametersManager::UsePowerup(UpgradeType type, int count) {
    if (PowerupParameter* p = GetParameterByType(type)) p->Use(count);
}

float ParametersManager::GetParameterCurrentValue(UpgradeType type, bool useall, int usingamount) {
    PowerupParameter* p = GetParameterByType(type);
    if (!p) return 0;
    // Copied before the spending, which may change the record: with `useall` a value of 3.7 spends
    // 3 and returns 3.7.
    const float v = p->currentValue;
    UsePowerup(type, useall ? Truncated(v) : usingamount);
    return v;
}

float ParametersManager::GetValueBasedOnPercent(UpgradeType type, float amount, bool useall,
                                                int usingAmount) {
    PowerupParameter* p = GetParameterByType(type);
    if (!p) return 0;
    // A value of 50 with an amount of 30 gives 15, and with `useall` it is that 15 that is spent,
    // not the 50.
    const float r = p->currentValue / 100.f * amount;
    UsePowerup(type, useall ? Truncated(r) : usingAmount);
    return r;
}

int ParametersManager::ShuffleChanceBasedPowerup(UpgradeType type) {
    PowerupParameter* p = GetParameterByType(type);
    if (!p) return 0;
    const int r = platform::Random::Range(0, 100);
    // A value of 30 wins on a draw of 0 to 29 and returns 30. Nothing is spent here, and a value
    // of 0 never wins.
    return p->currentValue > static_cast<float>(r) ? Truncated(p->currentValue) : 0;
}

void ParametersManager::HandleCastleMaxHealth(float currentval, float lastval) {
    platform::Log::Detail("Increase: " + platform::FormatFloat(currentval));
    // What this purchase added, on the castle as it stands: the value itself began at the stored
    // castle health, which start-screen upgrades bought after it was taken have outgrown.
    if (GameManager* gm = GameManager::Instance(); gm && gm->baseCastle)
        gm->baseCastle->IncreaseMaxHealthByValue(gm->baseCastle->GetMaxHealth() + (currentval - lastval));
}

void ParametersManager::HandleCastleHeal(float currentval, float /*lastval*/) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->baseCastle) return;
    // A percentage of the maximum, cut to a whole number: 25 on a maximum of 250 gives 62.5, so
    // 62.
    const float heal = std::trunc(gm->baseCastle->GetMaxHealth() / 100.f * currentval);
    gm->baseCastle->IncreaseHealth(heal, true);
}

void ParametersManager::HealPlayers(float currentval, float /*lastval*/) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (const auto& unit : gm->activePlayers)
        if (unit) unit->IncreaseHealth(currentval);
}

void ParametersManager::StartWithMoreMeat(float currentval, float /*lastval*/) {
    // Adds the whole running value: a raise of 10 on the default 5 adds 15 meat.
    if (GameManager* gm = GameManager::Instance(); gm && gm->TroopsLoader)
        gm->TroopsLoader->IncreaseMeat(Truncated(currentval));
}

void ParametersManager::HandleDoubleDamageHealth(float /*currentval*/, float /*lastval*/) {
    // Only the flag counts, so another raise while it is set changes nothing.
    if (GameManager* gm = GameManager::Instance()) gm->doubleDamagePowerup = true;
}

void ParametersManager::HandleDoubleCoin(float /*currentval*/, float /*lastval*/) {
    if (GameManager* gm = GameManager::Instance()) gm->doubleCoinPowerup = true;
}

}  // namespace game
