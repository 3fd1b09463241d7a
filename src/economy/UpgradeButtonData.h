#pragma once
// One permanent upgrade of the start screen: its kind, its stored price and level, the price rule
// and what a purchase does. The price and level live only in the settings store, under keys made
// from `index`, so they survive levels and runs.
#include <string>
#include <string_view>

#include "core/Enums.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Text.h"

namespace game {

class UpgradeButtonData : public platform::Component {
    PLATFORM_COMPONENT(UpgradeButtonData)
public:
    platform::Ref<platform::Text> PerkText;  // "150 > 200": the current value and the next
    platform::Ref<platform::Text> Pricetxt;  // the price, abbreviated
    int index = 0;                           // part of both store keys; unique per button
    int DefaultPrice = 0;
    game::UpgradeType UpgradeType = game::UpgradeType::CastleHealth;
    int pricegrowthFactor = 0;  // how much the price step grows per level
    float upgradeFactor = 0;    // health points, meat per second, or the grid line's step
    int priceBase = 40;         // the price step at level 1

    // The price label and the end of the value line of an upgrade that can no longer help.
    static constexpr std::string_view MaxedText = "MAX";
    static constexpr std::string_view AtMaxText = "(max)";

    // "priceCurrent" + index + "1" and "LevelCurrent" + index.
    static std::string PriceKey(int index);
    static std::string LevelKey(int index);

    float priceCurrent() const;
    void SetpriceCurrent(float value);
    int LevelCurrent() const;
    void SetLevelCurrent(int value);

    // Another purchase would change nothing (every grid cell is active): it is not sold.
    bool Maxed() const;
    virtual void initializeButton();
    void HandleClick();
    // The whole purchase: apply, charge, raise the price and the level, refresh the labels.
    virtual void OnClick();
    virtual void PriceCalculations();
};

}  // namespace game
