#pragma once
// One permanent upgrade of the start screen: its kind, its stored price and level, the price rule
// and what a purchase does. The price and level live only in the settings store, under keys made
// from `index`, so they survive levels and runs.
#include <string>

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

    // "priceCurrent" + index + "1" and "LevelCurrent" + index.
    static std::string PriceKey(int index);
    static std::string LevelKey(int index);

    float priceCurrent() const;
    void SetpriceCurrent(float value);
    int LevelCurrent() const;
    void SetLevelCurrent(int value);

    virtual void initializeButton();
    void HandleClick();
    // The whole purchase: apply, charge, raise the price and the level, refresh the labels.
    virtual void OnClick();
    virtual void PriceCalculations();
};

}  // namespace game
