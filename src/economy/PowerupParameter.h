#pragma once
// One powerup kind's running value for a battle. Raising it runs the kind's effect with the new
// (accumulated) value, so a second purchase of a kind applies the sum of both.
#include <functional>
#include <string>

#include "core/Enums.h"
#include "platform/Event.h"

namespace game {

struct PowerupParameter {
    std::string name;  // designer label; not shown
    UpgradeType type = UpgradeType::CastleMaxHealth;
    std::string icon;  // art shown on this kind's powerup cards
    // What a card of this kind gives, in a player's words ("{0}" stands for its amount: "5", "20%"),
    // and for how long ("now", "next wave"); a card without them shows its amount alone.
    std::string effect, when;
    float defaultValue = 0;  // the battle's starting value and the base of percentage increases
    float currentValue = 0;
    float maxValue = 0;  // ten times the default; nothing reads it
    bool isConsumable = false;
    // (new current value, previous value). An Event, so a copied record starts unwired rather
    // than calling into the registry it was copied from.
    platform::Event<float, float> onClaimAction;

    // Replaces the effect (dropped once `owner`, if given, is destroyed); `assignCurrentval` also
    // restarts the running value at the default.
    void Initialize(std::function<void(float, float)> claimAction, float a_defaultValue = 0,
                    bool assignCurrentval = false, const platform::Object* owner = nullptr);
    void IncrementValue(float value);
    // `percent` of the default value, or `percent` itself while the default is 0.
    void IncreaseByPercent(float percent);
    // What IncreaseByPercent(percent) adds.
    float PercentStep(float percent) const;
    void Use(int count);
    // The current value as a percentage chance.
    bool Shuffler() const;
};

}  // namespace game
