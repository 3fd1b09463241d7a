#pragma once
// The powerup catalogue of a level and its price tiers, and the rule that draws an offer of at
// most three definitions of distinct kinds. Purchases change a definition's price and level for
// the rest of the battle; nothing here is persisted.
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/Singleton.h"
#include "economy/ParametersManager.h"
#include "platform/Ref.h"

namespace game {

class PowerupsManager : public Singleton<PowerupsManager> {
    PLATFORM_COMPONENT(PowerupsManager)
public:
    struct PowerupUpDefinations {
        // How a purchase raises the parameter.
        enum class PowerupType : std::int32_t {
            Temproary = 0,         // by valueIncrease, then by percentIncrease percent: the effect runs twice
            ValueIncrement = 1,    // by valueIncrease
            PercentIncrement = 2,  // by percentIncrease percent
        };

        std::string name;
        UpgradeType upgradeType = UpgradeType::CastleMaxHealth;  // one of the six powerup kinds
        int price = 0;                                           // coins; 0 is free
        int priceIncrement = 0;                                  // added after each purchase
        int valueIncrease = 0;
        int percentIncrease = 0;
        PowerupType powertype = PowerupType::ValueIncrement;
        int level = 0;     // purchases so far
        int maxLevel = 0;  // purchase limit; 0: none in the main draw, but never in the fallback

        // One purchase: raises the kind's parameter (running its effect), then level and price.
        void Claim();
        // What a purchase now would give, as its card says it: where the kind's effect applies the
        // running value (meat, heals) the value after the purchase (a second +5 Meat crate gives
        // 15), else the purchase's own increase.
        float Gives(const PowerupParameter& p) const;
        void IncrementPrice() { price += priceIncrement; }
        bool isHealthIncrement() const { return upgradeType == UpgradeType::CastleHeal; }
    };
    using PowerupType = PowerupUpDefinations::PowerupType;

    // The catalogue; its order is the order within each tier.
    std::vector<PowerupUpDefinations> powerupDataArray;
    // Nothing reads it: purchases reach the registry through the game manager.
    platform::Ref<ParametersManager> parametersManager;
    // The tiers hold positions in powerupDataArray, so a purchase is seen through every list.
    std::vector<int> freePowerups;          // price 0
    std::vector<int> lowCostPowerups;       // 1..100, and any negative price
    std::vector<int> midCostPowerups;       // 101..200
    std::vector<int> highCostPowerups;      // 201..300
    std::vector<int> upperMidCostPowerups;  // 301..400
    std::vector<int> premiumCostPowerups;   // 401..500; dearer ones are never offered

    void SortPowerupsByPrice();
    // Positions in powerupDataArray of at most three definitions of distinct kinds, cheapest first.
    std::vector<int> GetAffordablePowerups(int currencyAmount);
    void OnClaimed() { SortPowerupsByPrice(); }

    // The definition at a position, or nullptr.
    PowerupUpDefinations* Definition(int position);

protected:
    void OnStart() override { SortPowerupsByPrice(); }
};

using PowerupUpDefinations = PowerupsManager::PowerupUpDefinations;
using PowerupType = PowerupsManager::PowerupType;

// Names as content files spell them.
inline constexpr platform::EnumName<PowerupType> PowerupTypeNames[] = {
    {"Temproary", PowerupType::Temproary},
    {"ValueIncrement", PowerupType::ValueIncrement},
    {"PercentIncrement", PowerupType::PercentIncrement},
};
static_assert(platform::CoversEnum(PowerupTypeNames));
constexpr std::span<const platform::EnumName<PowerupType>> EnumNames(PowerupType) {
    return PowerupTypeNames;
}

}  // namespace game
