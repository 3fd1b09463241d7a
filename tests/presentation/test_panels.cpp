/*
 * Checks that the fail and win panels, opened through their common interface, show two coins a
 * kill and become visible.
 */
#include <gtest/gtest.h>

#include "platform/GameObject.h"
#include "platform/Text.h"
#include "presentation/FailPanel.h"
#include "presentation/WinPanel.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;
using namespace game;

class Panels : public testing_support::TestWorld {
protected:
    template <class P>
    IResultPanel* Hidden(Text*& coins) {
        GameObject* o = Make("Panel");
        o->SetActive(false);
        auto* panel = o->AddComponent<P>();
        coins = panel->CoinsCollectedText = Make("Coins", o->transform())->AddComponent<Text>();
        return panel;
    }
};

TEST_F(Panels, BothShowTwoCoinsAKillAndOpen) {
    Text* failCoins = nullptr;
    Text* winCoins = nullptr;
    // Each pair keeps the address of the text pointer, so it is read only after Hidden has filled
    // it.
    for (auto [panel, coins] : {std::pair{Hidden<FailPanel>(failCoins), &failCoins},
                                std::pair{Hidden<WinPanel>(winCoins), &winCoins}}) {
        panel->Initialize(17);
        EXPECT_EQ((*coins)->text, "34");
        // The text is a child of the panel, so this holds only once the panel's own object is
        // active.
        EXPECT_TRUE((*coins)->gameObject()->activeInHierarchy());
    }
}

}  // namespace
