/*
 * Keeps a powerup kind's running value; both ways of raising it end in IncrementValue, which
 * passes the new and previous totals to the effect, while Use lowers it without running the
 * effect.
 */
#include "economy/PowerupParameter.h"

#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace game {

// Old listeners go first, so initializing again does not run the effect twice per purchase.
void PowerupParameter::Initialize(std::function<void(float, float)> claimAction, float a_defaultValue,
                                  bool assignCurrentval, const platform::Object* owner) {
    onClaimAction.RemoveAll();
    if (claimAction) onClaimAction.AddListener(std::move(claimAction), owner);
    defaultValue = a_defaultValue;
    if (assignCurrentval) currentValue = a_defaultValue;
    maxValue = 10 * a_defaultValue;
}

void PowerupParameter::IncrementValue(float value) {
    platform::Log::Detail("IncrementingValueBy " + platform::FormatFloat(value));
    currentValue += value;
    onClaimAction.Raise(currentValue, currentValue - value);
}

float PowerupParameter::PercentStep(float percent) const {
    return defaultValue != 0 ? percent / 100.f * defaultValue : percent;
}

// Percentages do not compound: with a default of 200, two 20% purchases add 40 each, giving 280
// from 200.
void PowerupParameter::IncreaseByPercent(float percent) {
    const float increase = PercentStep(percent);
    if (defaultValue != 0) platform::Log::Detail(platform::FormatFloat(increase));
    IncrementValue(increase);
}

void PowerupParameter::Use(int count) {
    if (isConsumable) currentValue -= static_cast<float>(count);
}

bool PowerupParameter::Shuffler() const {
    return currentValue > static_cast<float>(platform::Random::Range(0, 100));
}

}  // namespace game
