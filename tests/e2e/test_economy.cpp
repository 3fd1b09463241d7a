// The economy as a player meets it: the first battle's tutorial, the offer between waves, and
// permanent upgrades bought with coins from a battle, kept across a restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/GameKit.h"
#include "economy/CoinsManager.h"
#include "economy/ParametersManager.h"
#include "economy/PowerUpContainer.h"
#include "economy/PowerupCard.h"
#include "economy/UpgradeButtonData.h"
#include "economy/UpgradesButton.h"
#include "platform/Log.h"
#include "units/CastleHandler.h"

namespace e2e {
namespace {

PowerUpContainer* Offer(CanvasData* canvas) {
    return canvas ? dynamic_cast<PowerUpContainer*>(canvas->powerupContainer.get()) : nullptr;
}

UpgradesButton* UpgradeOf(UpgradeType type) {
    std::vector<UpgradesButton*> all;
    Engine::Current()->ActiveScene().FindObjectsOfType(all, true);
    for (UpgradesButton* b : all)
        if (b->upgradeButton && b->upgradeButton->UpgradeType == type) return b;
    return nullptr;
}

TEST_F(Game, TheFirstBattleTeachesThenOffersAPowerupBetweenWaves) {
    ASSERT_TRUE(loaded);
    ASSERT_FALSE(store.HasKey("TutorialIndex"));
    LoadLevel(1);
    ASSERT_TRUE(gm && canvas);
    ASSERT_TRUE(canvas->StartUI->activeSelf());

    ASSERT_TRUE(Tap(canvas->StartButton.get()));
    EXPECT_TRUE(canvas->TutorialShowing());
    EXPECT_FALSE(canvas->StartUI->activeSelf()) << "the tutorial shows alone";
    EXPECT_EQ(store.GetInt("TutorialIndex", -1), 1) << "raised as soon as the control appeared";
    StepSeconds(3);
    EXPECT_FALSE(gm->gameStarted);
    EXPECT_EQ(LiveUnits(CharacterTeam::EnemyTeam), 0) << "nothing spawns before the press";

    ASSERT_TRUE(Tap(canvas->tutorialButton.get()));
    EXPECT_FALSE(canvas->TutorialShowing());
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_GT(LiveUnits(CharacterTeam::EnemyTeam), 0);

    // The wave manager's call when a wave is cleared.
    canvas->InitializePowerupContainer();
    PowerUpContainer* offer = Offer(canvas);
    ASSERT_TRUE(offer && offer->IsOpen());
    ASSERT_EQ(offer->OfferSize(), 3);
    StepSeconds(1);  // the cards fly in
    PowerupCard* first = offer->powerupCards[0].get();
    PowerupUpDefinations* bought = first->Definition();
    ASSERT_NE(bought, nullptr);
    auto* params = dynamic_cast<ParametersManager*>(gm->playerParams.get());
    const float before = params->GetParameterByType(bought->upgradeType)->currentValue;
    const int cards = PowerupCard::TotalBought();

    ASSERT_TRUE(Tap(first->buyButton.get()));
    EXPECT_FALSE(offer->IsOpen());
    EXPECT_EQ(bought->level, 1);
    EXPECT_EQ(PowerupCard::TotalBought(), cards + 1);
    const float after = params->GetParameterByType(bought->upgradeType)->currentValue;
    EXPECT_TRUE(after > before || bought->valueIncrease + bought->percentIncrease == 0)
        << bought->name << " raised its parameter from " << before << " to " << after;
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}

TEST_F(Game, CoinsFromABattleBuyAnUpgradeThatOutlivesARestart) {
    ASSERT_TRUE(loaded);
    store.SetInt("TutorialIndex", 1);
    store.SetFloat("CoinsCurrent", 42);  // from earlier levels: not yet enough
    LoadLevel(1);
    UpgradesButton* castle = UpgradeOf(UpgradeType::CastleHealth);
    ASSERT_NE(castle, nullptr);
    EXPECT_FALSE(castle->IsIntractable());
    EXPECT_EQ(castle->upgradeButton->Pricetxt->text, "50");
    EXPECT_TRUE(Tap(castle->button.get()));
    EXPECT_FALSE(store.HasKey("LevelCurrent0")) << "too dear to buy";

    ASSERT_TRUE(Tap(canvas->StartButton.get()));
    ASSERT_TRUE(gm->gameStarted);
    ASSERT_TRUE(Hold(90, [&] { return CoinsManager::Instance()->coins() >= 50; }))
        << "coins " << CoinsManager::Instance()->coins();

    LoadLevel(1);  // the next start screen
    castle = UpgradeOf(UpgradeType::CastleHealth);
    ASSERT_TRUE(castle->IsIntractable());
    const float coins = CoinsManager::Instance()->coins();
    ASSERT_TRUE(Tap(castle->button.get()));
    EXPECT_FLOAT_EQ(CoinsManager::Instance()->coins(), coins - 50);
    EXPECT_EQ(castle->upgradeButton->Pricetxt->text, "90");
    EXPECT_EQ(castle->upgradeButton->PerkText->text, "175 > 200");
    EXPECT_EQ(gm->castleHandler->GetMaxHealth(), 175);

    Restart(1);
    castle = UpgradeOf(UpgradeType::CastleHealth);
    EXPECT_EQ(castle->upgradeButton->Pricetxt->text, "90");
    EXPECT_EQ(castle->upgradeButton->PerkText->text, "175 > 200");
    EXPECT_EQ(gm->castleHandler->GetMaxHealth(), 175) << "the castle starts upgraded";
    EXPECT_FLOAT_EQ(store.GetFloat("priceCurrent01"), 90);
    EXPECT_EQ(store.GetInt("LevelCurrent0"), 2);
    EXPECT_EQ(store.GetInt("CastleHealth"), 175);

    // What the game's own dump of the file shows.
    const std::string out = (dir / "dump.txt").string();
    const std::string cmd = std::string("'") + CD_APP_BINARY + "' --store '" + StorePath() +
                            "' --dump-store >'" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream dump(out);
    const std::string json((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    for (const char* key : {"\"priceCurrent01\":90", "\"LevelCurrent0\":2", "\"CastleHealth\":175"})
        EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
}

}  // namespace
}  // namespace e2e
