/*
 * Plays the shipped powerup catalogue through 15 waves of offers and claims, checking that three
 * different kinds can still be offered at a price of 0. Each way of picking gets its own
 * PowerupsManager, sorted by price before the first offer, and claims build up from wave to wave.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/EconomyContent.h"
#include "economy/PowerupsManager.h"
#include "platform/Random.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;
using namespace game;

class ShippedEconomy : public testing_support::TestWorld {};

TEST_F(ShippedEconomy, EveryOpeningOffersThreeKindsForLongerThanAnyLevel) {
    auto content = LoadEconomyContent(testing_support::ContentDir());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->upgrades.size(), 3u);
    // Whatever the player picks: always the first card, always the last, or at random.
    for (int pick : {0, 2, -1}) {
        SCOPED_TRACE(pick);
        PowerupsManager* catalogue =
            Make("Catalogue " + std::to_string(pick))->AddComponent<PowerupsManager>();
        catalogue->powerupDataArray = content->catalogue;
        catalogue->SortPowerupsByPrice();
        Random::Seed(11);
        for (int wave = 1; wave <= 15; ++wave) {
            SCOPED_TRACE(wave);
            // The offer holds indices into the sorted catalogue, so they are resolved through
            // Definition and not read as kinds.
            const std::vector<int> offer = catalogue->GetAffordablePowerups(0);
            ASSERT_EQ(offer.size(), 3u);
            std::set<UpgradeType> kinds;
            for (int i : offer) kinds.insert(catalogue->Definition(i)->upgradeType);
            EXPECT_EQ(kinds.size(), 3u);
            const int chosen = pick >= 0 ? pick : Random::Range(0, 3);
            catalogue->Definition(offer[static_cast<std::size_t>(chosen)])->Claim();
            // Claim and OnClaimed both run before the next offer, which must reflect the choice.
            catalogue->OnClaimed();
        }
    }
}

}  // namespace
