/*
 * Tests the power-up offers from catalogue to purchase. The fixture fills a catalogue with
 * definitions, which are sorted into price tiers; an offer is then drawn for an amount of coins as
 * a list of indices into that catalogue. The first tests look at tiers and draws alone, the later
 * ones at a panel of cards that shows an offer, shuffles it for a rising price and sells from it.
 * A panel test fills the catalogue first, builds the panel next and opens it last, and a purchase
 * feeds back into the definition's level, price and tier.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "EconomyWorld.h"
#include "economy/ParametersManager.h"
#include "economy/PowerUpContainer.h"
#include "economy/PowerupCard.h"
#include "economy/PowerupsManager.h"
#include "platform/Random.h"
#include "platform/TweenSystem.h"
#include "platform/UIElements.h"

namespace {

using namespace platform;
using namespace game;

// A maxLevel of 0 means no limit, so such a definition is still offered at level 7. The amount is
// fixed at 10, which is why cards read "+10" unless a test changes it.
PowerupUpDefinations Def(std::string name, UpgradeType kind, int price, int maxLevel = 0, int level = 0) {
    PowerupUpDefinations d;
    d.name = std::move(name);
    d.upgradeType = kind;
    d.price = price;
    d.maxLevel = maxLevel;
    d.level = level;
    d.valueIncrease = 10;
    return d;
}

// The meat loader, counting the meat it is given.
class MeatCounter : public Component, public ITroopLoader {
    PLATFORM_COMPONENT(MeatCounter)
public:
    // Kept in the order given, so the last entry is the latest purchase.
    std::vector<int> given;
    void RefreshMeatRate(bool) override {}
    void IncreaseMeat(int meat) override { given.push_back(meat); }
};

// The constructor sets up parameters and catalogue but no panel: container stays null until
// MakePanel, so Open and Card may only be used after it.
class Offers : public economy_tests::EconomyWorld {
protected:
    Offers() {
        engine.AddSystem(&tweenSystem);
        GameObject* o = Make("Powerups");
        params = o->AddComponent<ParametersManager>();
        // Pushed in the order of the kinds' numbers, so a test can index powerupParameters by a
        // cast UpgradeType, and the icon's name can be worked out from the kind alone.
        for (int k = 0; k < 6; ++k) {
            PowerupParameter p;
            p.type = static_cast<UpgradeType>(k);
            p.icon = "icon" + std::to_string(k);
            params->powerupParameters.push_back(p);
        }
        gm->playerParams = params;
        catalogue = o->AddComponent<PowerupsManager>();
    }

    // Replaces the whole catalogue and sorts it into tiers. An index into the catalogue stays the
    // position in the list passed here, so Definition(2) is the third one written in the test.
    void Catalogue(std::vector<PowerupUpDefinations> defs) {
        catalogue->powerupDataArray = std::move(defs);
        catalogue->SortPowerupsByPrice();
    }
    // Serves tier lists as well as offers, since both hold catalogue indices. The order is kept,
    // so a comparison checks the order too.
    std::vector<std::string> Names(const std::vector<int>& offer) {
        std::vector<std::string> out;
        for (int i : offer) out.push_back(catalogue->Definition(i)->name);
        return out;
    }
    // Every name any of `draws` offers at `amount`.
    std::set<std::string> Drawn(int amount, int draws = 40) {
        // A single draw may leave out something that could have been offered, so the names of many
        // draws are gathered. The set tells what can appear, not how often or in which order.
        std::set<std::string> seen;
        for (int i = 0; i < draws; ++i)
            for (const std::string& n : Names(catalogue->GetAffordablePowerups(amount))) seen.insert(n);
        return seen;
    }

    // The offer panel with `slots` cards of five stars each.
    PowerUpContainer* MakePanel(int slots) {
        GameObject* panel = Make("Offer");
        // Inactive while its parts are wired; Open activates it once the cards have been
        // initialised.
        panel->SetActive(false);
        container = panel->AddComponent<PowerUpContainer>();
        container->ShuffleButton = Make("Shuffle", panel->transform())->AddComponent<Button>();
        container->ShufflePriceText = Make("ShufflePrice", panel->transform())->AddComponent<Text>();
        for (int i = 0; i < slots; ++i) {
            GameObject* c = Make("Card" + std::to_string(i), panel->transform());
            c->AddComponent<RectTransform>();
            auto* card = c->AddComponent<PowerupCard>();
            card->canvasdata = c->AddComponent<CanvasGroup>();
            card->TitleText = Make("Title", c->transform())->AddComponent<Text>();
            card->PercentIncreaseText = Make("Increase", c->transform())->AddComponent<Text>();
            card->WhenText = Make("When", c->transform())->AddComponent<Text>();
            card->StarsCaption = Make("StarsCaption", c->transform())->AddComponent<Text>();
            card->PriceText = Make("Price", c->transform())->AddComponent<Text>();
            card->IconImage = Make("Icon", c->transform())->AddComponent<Image>();
            card->buyButton = Make("Buy", c->transform())->AddComponent<Button>();
            // The card's way back to its panel, which a purchase closes.
            card->powerUpContainer = container;
            GameObject* stars = Make("Stars", c->transform());
            card->StarsData = stars;
            // Five stars whatever the definition's limit; a card hides those beyond maxLevel.
            for (int s = 0; s < 5; ++s)
                card->inactiveStars.emplace_back(Make("Star", stars->transform())->AddComponent<Toggle>());
            container->powerupCards.emplace_back(card);
        }
        return container;
    }
    void Open() {
        // Init comes before activation: it puts the cards at their starting height with alpha 0,
        // so the panel does not appear with cards already in place.
        container->Init();
        container->gameObject()->SetActive(true);
        Step();
    }
    // The index is not checked, so it must be below the number of slots given to MakePanel.
    PowerupCard* Card(int i) { return container->powerupCards[static_cast<std::size_t>(i)].get(); }

    TweenSystem tweenSystem;
    ParametersManager* params = nullptr;
    PowerupsManager* catalogue = nullptr;
    PowerUpContainer* container = nullptr;
};

// Each name is its own price, so the lists read as the bounds. A bound belongs to the tier below
// it: 100 is low and 101 is mid. Only 0 is free, so -5 lands in the low tier, and 501 is expected
// in none of the six lists.
TEST_F(Offers, PricesFallIntoTiersByTheirUpperBounds) {
    Catalogue({Def("0", UpgradeType::CastleHeal, 0), Def("100", UpgradeType::CastleHeal, 100),
               Def("101", UpgradeType::CastleHeal, 101), Def("200", UpgradeType::CastleHeal, 200),
               Def("201", UpgradeType::CastleHeal, 201), Def("300", UpgradeType::CastleHeal, 300),
               Def("301", UpgradeType::CastleHeal, 301), Def("400", UpgradeType::CastleHeal, 400),
               Def("401", UpgradeType::CastleHeal, 401), Def("500", UpgradeType::CastleHeal, 500),
               Def("501", UpgradeType::CastleHeal, 501), Def("-5", UpgradeType::CastleHeal, -5)});
    EXPECT_EQ(Names(catalogue->freePowerups), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Names(catalogue->lowCostPowerups), (std::vector<std::string>{"100", "-5"}));
    EXPECT_EQ(Names(catalogue->midCostPowerups), (std::vector<std::string>{"101", "200"}));
    EXPECT_EQ(Names(catalogue->highCostPowerups), (std::vector<std::string>{"201", "300"}));
    EXPECT_EQ(Names(catalogue->upperMidCostPowerups), (std::vector<std::string>{"301", "400"}));
    EXPECT_EQ(Names(catalogue->premiumCostPowerups), (std::vector<std::string>{"401", "500"}));
}

TEST_F(Offers, TheFreeTierDropsOutOnceTheLowTierIsIn) {
    Catalogue({Def("free heal", UpgradeType::CastleHeal, 0),
               Def("free meat", UpgradeType::StartWithMoreMeat, 0),
               Def("cheap troops", UpgradeType::HealPlayers, 40)});
    // The low tier comes in at its upper bound of 100, not at the price of what it holds: with 99
    // coins the troops at 40 are not offered yet.
    EXPECT_EQ(Drawn(99), (std::set<std::string>{"free heal", "free meat"}));
    EXPECT_EQ(Drawn(100), (std::set<std::string>{"cheap troops"}));
}

TEST_F(Offers, TheFallbackTopsUpFromDearerTiersOnlyWithLimitedDefinitions) {
    Catalogue({Def("A", UpgradeType::CastleHeal, 50), Def("B", UpgradeType::HealPlayers, 60),
               Def("C", UpgradeType::StartWithMoreMeat, 110, 1),
               Def("unlimited", UpgradeType::DoubleDamageNextWave, 105, 0)});
    // With 120 coins the low tier gives only A and B, so the third place is filled from the mid
    // tier. C at 110 has a limit and qualifies; "unlimited" is passed over although it is cheaper
    // at 105. The draw is repeated so that one lucky result cannot pass.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Names(catalogue->GetAffordablePowerups(120)), (std::vector<std::string>{"A", "B", "C"}));
    catalogue->Definition(2)->level = 1;  // C at its limit
    EXPECT_EQ(Names(catalogue->GetAffordablePowerups(120)), (std::vector<std::string>{"A", "B"}));
}

TEST_F(Offers, OneDefinitionPerKindTheDearestTierFirst) {
    Catalogue({Def("cheap heal", UpgradeType::CastleHeal, 50), Def("big heal", UpgradeType::CastleHeal, 150),
               Def("meat", UpgradeType::StartWithMoreMeat, 60)});
    // At 200 both tiers are in and both heals are affordable. The dearer tier picks first, so the
    // heal at 150 takes the kind and the one at 50 is dropped. Sorting by price then puts the meat
    // at 60 in front.
    for (int i = 0; i < 20; ++i) {
        std::vector<std::string> offer = Names(catalogue->GetAffordablePowerups(200));
        EXPECT_EQ(offer, (std::vector<std::string>{"meat", "big heal"}));
    }
}

TEST_F(Offers, LimitsAndPricesDecideWhatIsOfferedAgain) {
    Catalogue({Def("forever", UpgradeType::CastleHeal, 0, 0, 7), Def("twice", UpgradeType::HealPlayers, 0, 2),
               Def("once free", UpgradeType::StartWithMoreMeat, 0)});
    catalogue->Definition(2)->priceIncrement = 10;
    EXPECT_EQ(Drawn(0).size(), 3u);

    // Two claims bring "twice" to its limit of 2. One claim takes "once free" from 0 to 10, out of
    // the free tier and out of reach with no coins, so only "forever" is left.
    catalogue->Definition(1)->Claim();
    catalogue->Definition(1)->Claim();
    catalogue->Definition(2)->Claim();
    // The claims were made on the definitions directly, without a card, so the catalogue is told
    // by hand before its tiers are read.
    catalogue->OnClaimed();
    EXPECT_EQ(catalogue->Definition(2)->price, 10);
    EXPECT_EQ(Names(catalogue->lowCostPowerups), (std::vector<std::string>{"once free"}));
    EXPECT_EQ(Drawn(0), (std::set<std::string>{"forever"}));
}

TEST_F(Offers, TheOfferIsSortedByPrice) {
    Catalogue({Def("c", UpgradeType::CastleHeal, 90), Def("a", UpgradeType::HealPlayers, 10),
               Def("b", UpgradeType::StartWithMoreMeat, 50), Def("d", UpgradeType::CastleMaxHealth, 100)});
    for (int i = 0; i < 20; ++i) {
        std::vector<int> offer = catalogue->GetAffordablePowerups(100);
        // Four kinds compete for three places, so which three come may differ from draw to draw;
        // only their number and order are fixed. The check also guards the indexing below.
        ASSERT_EQ(offer.size(), 3u);
        EXPECT_LE(catalogue->Definition(offer[0])->price, catalogue->Definition(offer[1])->price);
        EXPECT_LE(catalogue->Definition(offer[1])->price, catalogue->Definition(offer[2])->price);
    }
}

// A card says what it gives in its kind's words, with the amount where the words have a place for
// it, and for how long; a kind without words shows the bare amount. Stars show beside it, with what
// they count.
TEST_F(Offers, CardsShowTheDefinitionWhatItGivesForHowLongAndTheirStars) {
    PowerupParameter& meatKind =
        params->powerupParameters[static_cast<std::size_t>(UpgradeType::StartWithMoreMeat)];
    // The {0} is replaced by the amount, giving "+10 meat". The kinds left without words here fall
    // back to the bare amount.
    meatKind.effect = "+{0} meat";
    meatKind.when = "now";
    PowerupParameter& damageKind =
        params->powerupParameters[static_cast<std::size_t>(UpgradeType::DoubleDamageNextWave)];
    damageKind.effect = "Hits twice as hard";
    damageKind.when = "next wave";
    PowerupUpDefinations walls = Def("Walls", UpgradeType::CastleMaxHealth, 0, 3, 1);
    PowerupUpDefinations heal = Def("Repair", UpgradeType::CastleHeal, 0);
    // A percent definition shows its percentage alone: the 10 that Def put in valueIncrease does
    // not appear beside "+20%".
    heal.powertype = PowerupType::PercentIncrement;
    heal.percentIncrease = 20;
    PowerupUpDefinations meat = Def("Meat", UpgradeType::StartWithMoreMeat, 120);
    PowerupUpDefinations both = Def("Both", UpgradeType::HealPlayers, 0);
    // This type shows both amounts, the value first: "+10 +5%".
    both.powertype = PowerupType::Temproary;
    both.percentIncrease = 5;
    PowerupUpDefinations flag = Def("Double damage", UpgradeType::DoubleDamageNextWave, 0);
    flag.valueIncrease = 0;
    Catalogue({walls, heal, meat, both, flag});
    MakePanel(1);
    // One coin short of the meat's 120, so that card alone cannot be bought while the free ones
    // can.
    coins->SetCoins(119);
    struct Case {
        int definition;
        const char* increase;  // nullptr: hidden
        const char* when;      // nullptr: hidden
        const char* price;
        const char* stars;  // their caption; nullptr: no stars
        bool buyable;
    };
    for (Case c :
         {Case{0, "+10", nullptr, "Free", "1 of 3 taken", true},
          Case{1, "+20%", nullptr, "Free", nullptr, true}, Case{2, "+10 meat", "now", "120", nullptr, false},
          Case{3, "+10 +5%", nullptr, "Free", nullptr, true},
          Case{4, "Hits twice as hard", "next wave", "Free", nullptr, true}}) {
        SCOPED_TRACE(c.definition);
        PowerupCard* card = Card(0);
        // Fills the card from a chosen definition, without a draw. The same card serves every
        // case, so this also checks that stars and words shown for one definition are hidden again
        // for the next.
        card->InitializeThis(*catalogue, c.definition);
        EXPECT_EQ(card->TitleText->text, catalogue->Definition(c.definition)->name);
        EXPECT_EQ(
            card->IconImage->sprite,
            "icon" + std::to_string(static_cast<int>(catalogue->Definition(c.definition)->upgradeType)));
        EXPECT_EQ(card->PercentIncreaseText->gameObject()->activeSelf(), c.increase != nullptr);
        if (c.increase) {
            EXPECT_EQ(card->PercentIncreaseText->text, c.increase);
        }
        EXPECT_EQ(card->WhenText->gameObject()->activeSelf(), c.when != nullptr);
        if (c.when) {
            EXPECT_EQ(card->WhenText->text, c.when);
        }
        EXPECT_EQ(card->PriceText->text, c.price);
        EXPECT_EQ(card->StarsData->activeSelf(), c.stars != nullptr);
        EXPECT_EQ(card->StarsCaption->gameObject()->activeSelf(), c.stars != nullptr);
        if (c.stars) {
            EXPECT_EQ(card->StarsCaption->text, c.stars);
        }
        EXPECT_EQ(card->buyButton->interactable, c.buyable);
    }

    // maxLevel 3 at level 1: three stars, the first on.
    PowerupCard* card = Card(0);
    // The loop left the card on definition 4, which has no stars, so it is filled again with the
    // walls.
    card->InitializeThis(*catalogue, 0);
    std::vector<std::pair<bool, bool>> stars;  // shown, on
    for (auto& s : card->inactiveStars) stars.emplace_back(s->gameObject()->activeSelf(), s->isOn());
    EXPECT_EQ(stars, (std::vector<std::pair<bool, bool>>{
                         {true, true}, {true, false}, {true, false}, {false, false}, {false, false}}));
}

TEST_F(Offers, SlotsTheOfferCannotFillAreHidden) {
    Catalogue({Def("only", UpgradeType::CastleHeal, 0)});
    MakePanel(3);
    Open();
    EXPECT_TRUE(Card(0)->gameObject()->activeSelf());
    EXPECT_FALSE(Card(1)->gameObject()->activeSelf());
    EXPECT_FALSE(Card(2)->gameObject()->activeSelf());
}

TEST_F(Offers, CardsFlyInOneAfterAnother) {
    Catalogue({Def("a", UpgradeType::CastleHeal, 0), Def("b", UpgradeType::HealPlayers, 0),
               Def("c", UpgradeType::StartWithMoreMeat, 0)});
    MakePanel(3);
    // Init alone, without Open, so that the starting pose can be read before any time passes.
    container->Init();
    auto y = [&](int i) { return Card(i)->GetComponent<RectTransform>()->anchoredPosition.y; };
    EXPECT_FLOAT_EQ(y(2), 500);
    EXPECT_FLOAT_EQ(Card(2)->canvasdata->alpha, 0);
    container->gameObject()->SetActive(true);
    StepSeconds(0.35f);
    EXPECT_FLOAT_EQ(y(0), 0);
    EXPECT_FLOAT_EQ(Card(0)->canvasdata->alpha, 1);
    EXPECT_FLOAT_EQ(y(2), 500) << "the third waits 0.4 s";
    // Now 0.75 s in all: the third card has had 0.35 s since its wait ended, as long as the first
    // was given above.
    StepSeconds(0.4f);
    EXPECT_FLOAT_EQ(y(2), 0);
    EXPECT_FLOAT_EQ(Card(2)->canvasdata->alpha, 1);
}

TEST_F(Offers, ShufflingCostsMoreEachTimeUntilACardIsBought) {
    Catalogue({Def("a", UpgradeType::CastleHeal, 0), Def("b", UpgradeType::HealPlayers, 0),
               Def("c", UpgradeType::StartWithMoreMeat, 0)});
    MakePanel(3);
    coins->SetCoins(200);
    Open();
    EXPECT_EQ(container->ShufflePriceText->text, "50");
    EXPECT_TRUE(container->ShuffleButton->interactable);
    // The price grows by 50 with each shuffle: 200 - 50 leaves 150, then 150 - 100 leaves 50. The
    // next would cost 150, so the button goes off.
    container->OnShuffleButtonPressed();
    EXPECT_FLOAT_EQ(coins->coins(), 150);
    EXPECT_EQ(container->ShufflePriceText->text, "100");
    container->OnShuffleButtonPressed();
    EXPECT_FLOAT_EQ(coins->coins(), 50);
    EXPECT_EQ(container->ShufflePriceText->text, "150");
    EXPECT_FALSE(container->ShuffleButton->interactable);

    // Every card here is free, so the purchase leaves the 50 coins alone. The price falls back to
    // 50, and having exactly that much is enough to turn the button on again.
    Card(0)->buyButton->onClick.Raise();
    EXPECT_FALSE(container->IsOpen());
    EXPECT_EQ(container->initialPrice, 50);
    Open();
    EXPECT_EQ(container->ShufflePriceText->text, "50");
    EXPECT_TRUE(container->ShuffleButton->interactable);
}

TEST_F(Offers, BuyingACardChargesItsPriceAndRaisesItsParameter) {
    PowerupUpDefinations d = Def("Meat", UpgradeType::StartWithMoreMeat, 0);
    d.priceIncrement = 30;
    Catalogue({d});
    params->InitializeParameters();
    MakePanel(1);
    Open();
    // The count is shared by all cards and may already hold purchases from other tests, so only
    // the difference is checked.
    const int before = PowerupCard::TotalBought();
    Card(0)->buyButton->onClick.Raise();
    // The starting value of 5 plus the definition's 10. The price goes from 0 to 30 as well, which
    // moves the definition from the free tier to the low one.
    EXPECT_FLOAT_EQ(params->GetParameterByType(UpgradeType::StartWithMoreMeat)->currentValue, 15);
    EXPECT_EQ(catalogue->Definition(0)->level, 1);
    EXPECT_EQ(catalogue->Definition(0)->price, 30);
    EXPECT_EQ(Names(catalogue->lowCostPowerups), (std::vector<std::string>{"Meat"})) << "re-tiered";
    EXPECT_EQ(PowerupCard::TotalBought() - before, 1);
}

// The meat powerup applies its running value (default 5): a "+5" crate gives 10, then 15. The card
// says what it gives, and gives what it says.
TEST_F(Offers, AMeatCrateCardSaysTheMeatItGives) {
    auto* loader = Make("Loader")->AddComponent<MeatCounter>();
    gm->TroopsLoader = loader;
    PowerupUpDefinations crate = Def("Meat crate", UpgradeType::StartWithMoreMeat, 0);
    crate.valueIncrease = 5;
    Catalogue({crate});
    params->InitializeParameters();
    MakePanel(1);
    for (const int meat : {10, 15}) {
        // Buying closes the panel, so each round opens it again, and the card is filled anew with
        // the amount the next purchase will give.
        Open();
        EXPECT_EQ(Card(0)->PercentIncreaseText->text, "+" + std::to_string(meat));
        Card(0)->buyButton->onClick.Raise();
        // Stops the test if no meat arrived, since back() on an empty vector is undefined.
        ASSERT_FALSE(loader->given.empty());
        EXPECT_EQ(loader->given.back(), meat);
    }
}

}  // namespace
