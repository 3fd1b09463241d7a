/*
 * Holds the rules for buying and offering powerups. SortPowerupsByPrice files catalogue positions
 * into price tiers, and GetAffordablePowerups draws from those tiers as they were last built.
 * Claim changes a definition's price without touching the tiers, so a sort has to follow it before
 * the next draw. Gives predicts what Claim will do and uses the same arithmetic, so the two
 * switches have to change together.
 */
#include "economy/PowerupsManager.h"

#include <algorithm>
#include <unordered_set>

#include "core/GameManager.h"
#include "economy/ParametersManager.h"
#include "platform/Random.h"

namespace game {

// Level and price rise even when the kind's parameter is not found; only the effect is skipped
// then.
void PowerupsManager::PowerupUpDefinations::Claim() {
    GameManager* gm = GameManager::Instance();
    auto* params = gm ? dynamic_cast<ParametersManager*>(gm->playerParams.get()) : nullptr;
    if (PowerupParameter* p = params ? params->GetParameterByType(upgradeType) : nullptr) {
        switch (powertype) {
            case PowerupType::PercentIncrement:
                p->IncreaseByPercent(static_cast<float>(percentIncrease));
                break;
            case PowerupType::ValueIncrement:
                p->IncrementValue(static_cast<float>(valueIncrease));
                break;
            // From a default and current value of 100, +10 and 20% run the effect with 110, then
            // with 130, as the percentage is taken of the default.
            case PowerupType::Temproary:
                p->IncrementValue(static_cast<float>(valueIncrease));
                p->IncreaseByPercent(static_cast<float>(percentIncrease));
                break;
        }
    }
    ++level;
    IncrementPrice();
}

float PowerupsManager::PowerupUpDefinations::Gives(const PowerupParameter& p) const {
    float increase = 0;
    switch (powertype) {
        case PowerupType::PercentIncrement:
            increase = p.PercentStep(static_cast<float>(percentIncrease));
            break;
        case PowerupType::ValueIncrement:
            increase = static_cast<float>(valueIncrease);
            break;
        case PowerupType::Temproary:
            increase = static_cast<float>(valueIncrease) + p.PercentStep(static_cast<float>(percentIncrease));
            break;
    }
    return ParametersManager::AppliesTotal(upgradeType) ? p.currentValue + increase : increase;
}

// The pointer goes straight into the vector, so adding or removing definitions can invalidate it.
PowerupUpDefinations* PowerupsManager::Definition(int position) {
    if (position < 0 || position >= static_cast<int>(powerupDataArray.size())) return nullptr;
    return &powerupDataArray[static_cast<std::size_t>(position)];
}

// Clearing first keeps a repeated sort from listing a position twice. A definition at 100 that
// rises by 50 moves from the low to the mid tier here.
void PowerupsManager::SortPowerupsByPrice() {
    for (std::vector<int>* tier : {&freePowerups, &lowCostPowerups, &midCostPowerups, &highCostPowerups,
                                   &upperMidCostPowerups, &premiumCostPowerups})
        tier->clear();
    for (int i = 0; i < static_cast<int>(powerupDataArray.size()); ++i) {
        const int p = powerupDataArray[static_cast<std::size_t>(i)].price;
        if (p == 0)
            freePowerups.push_back(i);
        else if (p <= 100)
            lowCostPowerups.push_back(i);
        else if (p <= 200)
            midCostPowerups.push_back(i);
        else if (p <= 300)
            highCostPowerups.push_back(i);
        else if (p <= 400)
            upperMidCostPowerups.push_back(i);
        else if (p <= 500)
            premiumCostPowerups.push_back(i);
    }
}

std::vector<int> PowerupsManager::GetAffordablePowerups(int currencyAmount) {
    const int a = currencyAmount;
    std::vector<int> pool;
    // Tiers are appended dearest first, and the filter below keeps the first eligible entry of a
    // kind, so a kind's dearer definition wins over its cheaper one.
    auto append = [&pool](const std::vector<int>& tier) {
        pool.insert(pool.end(), tier.begin(), tier.end());
    };
    // The thresholds are not the tiers' bounds, and the free tier drops out once the low one is in.
    if (a >= 500) append(premiumCostPowerups);
    if (a >= 350) append(upperMidCostPowerups);
    if (a >= 250) append(highCostPowerups);
    if (a >= 150) append(midCostPowerups);
    if (a >= 100) append(lowCostPowerups);
    if (a < 100) append(freePowerups);

    std::unordered_set<int> kinds;
    std::vector<int> eligible;
    for (int i : pool) {
        const PowerupUpDefinations& d = powerupDataArray[static_cast<std::size_t>(i)];
        const int kind = static_cast<int>(d.upgradeType);
        // The price is checked again because a tier opens below its upper bound: 350 coins bring
        // in the 301 to 400 tier, but a definition at 380 must still drop out.
        if (d.price <= a && (d.maxLevel == 0 || d.level < d.maxLevel) && !kinds.count(kind)) {
            kinds.insert(kind);
            eligible.push_back(i);
        }
    }

    std::vector<int> selected;
    // Each pick is erased from the candidates, so none is drawn twice; price does not affect the
    // odds.
    while (selected.size() < 3 && !eligible.empty()) {
        const int k = platform::Random::Range(0, static_cast<int>(eligible.size()));
        selected.push_back(eligible[static_cast<std::size_t>(k)]);
        eligible.erase(eligible.begin() + k);
    }

    // The fallback never offers a free definition, nor one without a limit.
    for (const std::vector<int>* tier : {&lowCostPowerups, &midCostPowerups, &highCostPowerups,
                                         &upperMidCostPowerups, &premiumCostPowerups}) {
        // Fills places left over, for example with a 110 definition at 120 coins, whose tier joins
        // the main draw only from 150. The break leaves just this tier; later ones stop at once on
        // the same check.
        for (int i : *tier) {
            if (selected.size() >= 3) break;
            const PowerupUpDefinations& d = powerupDataArray[static_cast<std::size_t>(i)];
            const int kind = static_cast<int>(d.upgradeType);
            if (d.price > a || d.level >= d.maxLevel || kinds.count(kind)) continue;
            kinds.insert(kind);
            selected.push_back(i);
        }
    }

    // Sorts positions by their current price; the order among equal prices is unspecified.
    std::sort(selected.begin(), selected.end(), [this](int x, int y) {
        return powerupDataArray[static_cast<std::size_t>(x)].price <
               powerupDataArray[static_cast<std::size_t>(y)].price;
    });
    return selected;
}

}  // namespace game
