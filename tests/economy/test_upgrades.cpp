/*
 * Drives the start screen's upgrade buttons from a click to the stored result: the price is taken
 * from the coins, the upgrade is applied, price and level rise, and labels and button state are
 * refreshed. MakeButton builds a button with its data and widgets; tests set coins and stored
 * values first, then call Step so that the button starts up from them. Prices and levels are kept
 * in the settings store under keys built from the button's index, and the checks read them there
 * as well as through the button. Small fakes supply the meat loader and the grid where an upgrade
 * depends on them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "EconomyWorld.h"
#include "economy/UpgradeButtonData.h"
#include "economy/UpgradesButton.h"
#include "platform/Format.h"
#include "platform/UIElements.h"
#include "support/ScratchDir.h"

namespace {

using namespace platform;
using namespace game;

// The meat loader, noting the rate it would copy each time it is refreshed.
class FakeLoader : public Component, public ITroopLoader {
    PLATFORM_COMPONENT(FakeLoader)
public:
    std::vector<std::string> refreshes;
    // Reads the rate at the moment of the call, so a refresh that came before the rate was raised
    // would show the old number.
    void RefreshMeatRate(bool upgraded) override {
        refreshes.push_back(FormatFloat(GameManager::Instance()->MeatRate()) + (upgraded ? " upgraded" : ""));
    }
    void IncreaseMeat(int) override {}
};

// A grid of a fixed number of cells.
class FakeGrid : public Component, public IGrid {
    PLATFORM_COMPONENT(FakeGrid)
public:
    // Two more than the 4 cells a new game starts with, which leaves room for exactly two grid
    // upgrades.
    int cells = 6;
    void RefreshGrids(bool) override {}
    int CellCount() const override { return cells; }
};

class Upgrades : public economy_tests::EconomyWorld {
protected:
    // A start-screen button of one upgrade, with its labels, face and group.
    UpgradesButton* MakeButton(int index, UpgradeType type, int defaultPrice, float factor, int growth = 10) {
        // The index selects the store keys, so buttons made within one test need different indices
        // or they would share a price and a level.
        GameObject* o = Make("Upgrade" + std::to_string(index));
        auto* data = o->AddComponent<UpgradeButtonData>();
        data->index = index;
        data->UpgradeType = type;
        data->DefaultPrice = defaultPrice;
        data->upgradeFactor = factor;
        data->pricegrowthFactor = growth;
        data->PerkText = Make("Perk", o->transform())->AddComponent<Text>();
        data->Pricetxt = Make("Price", o->transform())->AddComponent<Text>();
        auto* b = o->AddComponent<UpgradesButton>();
        // Linked by hand before the test's Step, as the button works on this data from its first
        // run.
        b->upgradeButton = data;
        b->button = o->AddComponent<Button>();
        b->CanvasGroup = o->AddComponent<CanvasGroup>();
        b->buttonSprite = o->AddComponent<Image>();
        b->ActiveSprite = "on";
        b->UnactiveSprite = "off";
        return b;
    }
    static UpgradeButtonData& Data(UpgradesButton* b) { return *b->upgradeButton; }
};

TEST_F(Upgrades, PricesGrowByALinearStepAndLiveUnderTheIndexKeys) {
    coins->SetCoins(100000);
    // The count is shared by all buttons and may already hold purchases of earlier tests, so the
    // test compares the difference.
    const int boughtBefore = UpgradesButton::TotalBought();
    UpgradesButton* a = MakeButton(0, UpgradeType::Grid, 100, 1);
    UpgradesButton* b = MakeButton(3, UpgradeType::Grid, 250, 1, 0);
    Step();
    EXPECT_EQ(Data(b).Pricetxt->text, "250");
    EXPECT_EQ(Data(b).LevelCurrent(), 1);
    EXPECT_FALSE(store.HasKey("priceCurrent31")) << "defaults are read, not stored";

    std::vector<float> prices{Data(a).priceCurrent()};
    for (int i = 0; i < 4; ++i) {
        a->OnButtonClicked();
        prices.push_back(Data(a).priceCurrent());
    }
    // Each step is 40 plus the growth factor times the level less one. With a growth of 10 the
    // steps are 40, 50, 60 and 70, taking 100 to 320 in four purchases.
    EXPECT_EQ(prices, (std::vector<float>{100, 140, 190, 250, 320}));
    EXPECT_FLOAT_EQ(store.GetFloat("priceCurrent01"), 320);
    EXPECT_EQ(store.GetInt("LevelCurrent0"), 5);
    EXPECT_EQ(Data(a).Pricetxt->text, "320");

    b->OnButtonClicked();
    // A growth of 0 leaves a flat step of 40, so 250 becomes 290. The key is the index 3 followed
    // by a 1.
    EXPECT_FLOAT_EQ(store.GetFloat("priceCurrent31"), 290);
    EXPECT_EQ(store.GetInt("LevelCurrent3"), 2);
    // The 320 is the price of the next purchase and isn't part of the sum paid.
    EXPECT_FLOAT_EQ(coins->coins(), 100000 - (100 + 140 + 190 + 250) - 250);
    EXPECT_EQ(UpgradesButton::TotalBought() - boughtBefore, 5);
}

TEST_F(Upgrades, APurchaseLandsInTheFileAsOneWrite) {
    testing_support::ScratchDir folder{"cd-upgrade-"};
    const std::string file = (folder.path / "settings.db").string();
    // Opened before the coins are set, so that the 500 goes into this file and the second reader
    // can find it.
    store.Open(file);
    coins->SetCoins(500);
    UpgradesButton* b = MakeButton(0, UpgradeType::CastleHealth, 100, 50);
    Step();
    // What another reader of the file sees halfway through, as a game killed there would find it.
    std::string halfway;
    auto committed = [&] {
        // A fresh store on each call sees what has reached the file, not what the game's own store
        // still holds in memory. The fallbacks 150, 100 and 1 show up for keys not yet written.
        SettingsStore reader;
        reader.Open(file);
        return std::to_string(reader.GetInt("CastleHealth", 150)) + " " +
               FormatFloat(reader.GetFloat("CoinsCurrent")) + " " +
               FormatFloat(reader.GetFloat("priceCurrent01", 100)) + " " +
               std::to_string(reader.GetInt("LevelCurrent0", 1));
    };
    // The coin callback runs in the middle of a purchase, after the coins change and before the
    // write is committed. It is added after the setup, so halfway is filled by the purchase alone,
    // and stays empty if the callback doesn't run.
    coins->OnmoneyValueChanged.AddListener([&] { halfway = committed(); });
    b->OnButtonClicked();
    EXPECT_EQ(halfway, "150 500 100 1") << "nothing of it yet";
    // Health 150 + 50, coins 500 - 100, price 100 + 40 and level 2 all appear together.
    EXPECT_EQ(committed(), "200 400 140 2");
}

TEST_F(Upgrades, StoredPricesAndLevelsOutOfRangeReadAsTheNearestSoundOne) {
    // A negative price would pay the player for buying; a huge level overflows the price step.
    coins->SetCoins(1000);
    // At INT_MAX levels a growth of 1000000 would overflow an int. At the highest level, 1000, the
    // step is 40 + 1000000 * 999 = 999000040, which still fits.
    UpgradesButton* b = MakeButton(4, UpgradeType::Grid, 100, 1, 1000000);
    store.SetFloat("priceCurrent41", -1e9f);
    store.SetInt("LevelCurrent4", INT_MAX);
    Step();
    EXPECT_FLOAT_EQ(Data(b).priceCurrent(), 0);
    EXPECT_EQ(Data(b).LevelCurrent(), 1000);
    b->OnButtonClicked();
    EXPECT_FLOAT_EQ(coins->coins(), 1000) << "a price of nothing pays nothing";
    // The level stays at its upper limit after a purchase, while the price still rises by the full
    // step from 0.
    EXPECT_EQ(store.GetInt("LevelCurrent4"), 1000);
    EXPECT_FLOAT_EQ(store.GetFloat("priceCurrent41"), 40 + 1000000.f * 999);
}

TEST_F(Upgrades, ANegativeStepStillRaisesThePrice) {
    coins->SetCoins(1000);
    // The step's size counts, not its sign. Without that the second purchase would lower the price
    // from 140 to 80; instead it goes from 140 to 200.
    UpgradesButton* b = MakeButton(1, UpgradeType::MeatRate, 100, 0.5f, -100);
    Step();
    b->OnButtonClicked();  // level 1: |40 + 0| = 40
    b->OnButtonClicked();  // level 2: |40 - 100| = 60
    EXPECT_FLOAT_EQ(Data(b).priceCurrent(), 200);
}

TEST_F(Upgrades, AButtonIsLiveFromExactlyItsPrice) {
    UpgradesButton* b = MakeButton(2, UpgradeType::CastleHealth, 100, 25);
    coins->SetCoins(99);
    Step();
    EXPECT_FALSE(b->button->interactable);
    EXPECT_FLOAT_EQ(b->CanvasGroup->alpha, 0.5f);
    EXPECT_EQ(b->buttonSprite->sprite, "off");

    // One coin brings the sum from 99 to exactly 100, the price. No further Step is needed for the
    // button to light up.
    coins->addCoins(1, {}, false);  // the coin callback re-checks every button
    EXPECT_TRUE(b->button->interactable);
    EXPECT_FLOAT_EQ(b->CanvasGroup->alpha, 1);
    EXPECT_EQ(b->buttonSprite->sprite, "on");

    b->OnButtonClicked();
    EXPECT_FLOAT_EQ(coins->coins(), 0);
    // No coins are left, and the price has risen to 140.
    EXPECT_FALSE(b->button->interactable) << "re-checked against the new price";
}

TEST_F(Upgrades, CastleHealthAddsTheWholePartOfTheFactor) {
    coins->SetCoins(1000);
    UpgradesButton* b = MakeButton(0, UpgradeType::CastleHealth, 100, 50.9f);
    Step();
    // The label shows the factor with its fraction, 150 + 50.9, while the stored health is an int
    // and gains 50.
    EXPECT_EQ(Data(b).PerkText->text, "150 > 200.9");
    b->OnButtonClicked();
    EXPECT_EQ(store.GetInt("CastleHealth"), 200);
    EXPECT_EQ(Data(b).PerkText->text, "200 > 250.9");
}

// Once every cell of the grid is active another grid upgrade would help nothing: the button says
// so, cannot be pressed, and a purchase forced through it charges nothing.
TEST_F(Upgrades, TheGridUpgradeStopsAtTheGridsLastCell) {
    // The grid has to be in place before the button starts; its cell count is what sets the limit.
    gm->GridContainer = Make("Grid")->AddComponent<FakeGrid>();
    coins->SetCoins(1000);
    UpgradesButton* grid = MakeButton(2, UpgradeType::Grid, 100, 1);
    Step();
    grid->OnButtonClicked();  // 5 of 6
    EXPECT_TRUE(grid->button->interactable);
    EXPECT_EQ(Data(grid).PerkText->text, "5 > 6");
    grid->OnButtonClicked();  // 6 of 6
    EXPECT_EQ(store.GetInt("GridIndex"), 6);
    EXPECT_EQ(Data(grid).PerkText->text, "6 (max)");
    EXPECT_EQ(Data(grid).Pricetxt->text, "MAX");
    // The two purchases cost 100 and 140, so 760 coins are left against a price of 190. The button
    // is off because of the limit, not for want of coins.
    EXPECT_FALSE(grid->button->interactable);
    EXPECT_FLOAT_EQ(grid->CanvasGroup->alpha, 0.5f);

    const float coinsAtMax = coins->coins();
    const float priceAtMax = Data(grid).priceCurrent();
    // Calls the handler directly, which the disabled button would not stop, so the purchase has to
    // check the limit itself.
    grid->OnButtonClicked();
    EXPECT_EQ(store.GetInt("GridIndex"), 6);
    EXPECT_FLOAT_EQ(coins->coins(), coinsAtMax);
    EXPECT_FLOAT_EQ(Data(grid).priceCurrent(), priceAtMax);
    coins->addCoins(1, {}, false);
    EXPECT_FALSE(grid->button->interactable) << "more coins do not light it again";
}

TEST_F(Upgrades, TheLinesShowTheStoredValues) {
    coins->SetCoins(1000);
    UpgradesButton* meat = MakeButton(1, UpgradeType::MeatRate, 100, 0.5f);
    // No grid object is set in this test, so no cell limit applies, and the label can promise 6
    // and later 7.
    UpgradesButton* grid = MakeButton(2, UpgradeType::Grid, 100, 2);
    UpgradesButton* other = MakeButton(4, UpgradeType::HealPlayers, 100, 2);
    // Set before Step to show that neither the start nor a purchase rewrites the line of a kind
    // without a text of its own.
    Data(other).PerkText->text = "kept";
    Step();
    EXPECT_EQ(Data(meat).PerkText->text, "1/s > 1.5/s");
    EXPECT_EQ(Data(grid).PerkText->text, "4 > 6");

    auto* loader = Make("Loader")->AddComponent<FakeLoader>();
    // Attached after Step, so the list holds just the refreshes caused by the purchase.
    gm->TroopsLoader = loader;
    meat->OnButtonClicked();
    EXPECT_EQ(Data(meat).PerkText->text, "1.5/s > 2/s");
    EXPECT_EQ(loader->refreshes, (std::vector<std::string>{"1.5 upgraded", "1.5"}))
        << "the upgrade, then the refresh after every purchase";
    grid->OnButtonClicked();
    EXPECT_EQ(store.GetInt("GridIndex"), 5) << "one cell, whatever the factor";
    EXPECT_EQ(Data(grid).PerkText->text, "5 > 7");

    // Another kind applies nothing but still charges and rises.
    const float before = coins->coins();
    // This button hasn't been used yet, so it costs its default 100 whatever the others have risen
    // to.
    other->OnButtonClicked();
    EXPECT_EQ(Data(other).PerkText->text, "kept");
    EXPECT_FLOAT_EQ(coins->coins(), before - 100);
    EXPECT_EQ(Data(other).LevelCurrent(), 2);
}

}  // namespace
