// The economy as a player meets it: the first battle's tutorial, the offer between waves, and
// permanent upgrades bought with coins from a battle, kept across a restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/SayNo.h"
#include "deployment/TroopLoader.h"
#include "e2e/GameKit.h"
#include "economy/CoinsManager.h"
#include "economy/ParametersManager.h"
#include "economy/PowerUpContainer.h"
#include "economy/PowerupCard.h"
#include "economy/UpgradeButtonData.h"
#include "economy/UpgradesButton.h"
#include "platform/Log.h"
#include "presentation/BattleClock.h"
#include "units/CastleHandler.h"
#include "waves/WaveManager.h"

namespace e2e {
namespace {

// Gives null both when there is no canvas and when its container is of another type, so each
// caller asserts on the result before using it.
PowerUpContainer* Offer(CanvasData* canvas) {
    return canvas ? dynamic_cast<PowerUpContainer*>(canvas->powerupContainer.get()) : nullptr;
}

// Searches the active scene on every call and skips buttons that carry no upgrade data. The
// pointer belongs to the scene it was found in, so look it up again after each LoadLevel or
// Restart.
UpgradesButton* UpgradeOf(UpgradeType type) {
    std::vector<UpgradesButton*> all;
    Engine::Current()->ActiveScene().FindObjectsOfType(all, true);
    for (UpgradesButton* b : all)
        if (b->upgradeButton && b->upgradeButton->UpgradeType == type) return b;
    return nullptr;
}

TEST_F(Game, TheFirstBattleTeachesThenOffersAPowerupBetweenWaves) {
    ASSERT_TRUE(loaded);
    // The tutorial path rests on this key being absent. The other tests here store 1 under it
    // before loading, and Start then leads straight into the battle.
    ASSERT_FALSE(store.HasKey("TutorialIndex"));
    LoadLevel(1);
    ASSERT_TRUE(gm && canvas);
    ASSERT_TRUE(canvas->StartUI->activeSelf());

    ASSERT_TRUE(Tap(canvas->StartButton.get()));
    EXPECT_TRUE(canvas->TutorialShowing());
    EXPECT_FALSE(canvas->StartUI->activeSelf()) << "the tutorial shows alone";
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(store.GetInt("TutorialIndex", -1), 1) << "raised as soon as the control appeared";
    WaveManager* waves = scene().FindObjectOfType<WaveManager>();
    ASSERT_NE(waves, nullptr);
    // Checked at once, the next lines would pass even if waves began on a timer; five seconds of
    // frames give a stray spawn time to show.
    StepSeconds(5);
    EXPECT_FALSE(gm->gameStarted);
    EXPECT_EQ(waves->WavesStarted(), 0);
    EXPECT_EQ(LiveUnits(CharacterTeam::EnemyTeam), 0) << "nothing spawns before the press";

    ASSERT_TRUE(Tap(canvas->tutorialButton.get()));
    EXPECT_FALSE(canvas->TutorialShowing());
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_EQ(waves->WavesStarted(), 1);

    // Holding the finger down clears wave 1, and the offer opens.
    PowerUpContainer* offer = Offer(canvas);
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(HoldUntil(90, [&] { return offer->IsOpen(); })) << "wave 1 was not cleared";
    EXPECT_EQ(waves->WavesCleared(), 1);
    EXPECT_EQ(waves->WavesStarted(), 1) << "the next wave waits for a choice";
    ASSERT_EQ(offer->OfferSize(), 3);

    // While the player chooses the battle stands: no game time, no meat, no move, no damage. The
    // cards fly in all the same, and a pause over the wait resumes into the wait.
    auto* loader = dynamic_cast<TroopLoader*>(gm->TroopsLoader.get());
    auto* mine = dynamic_cast<CastleHandler*>(gm->castleHandler.get());
    auto* theirs = dynamic_cast<CastleHandler*>(gm->enemyCastle.get());
    ASSERT_TRUE(loader && mine && theirs);
    // Flattens the battle into one list: game time, meat, both castles' health, then x, y and
    // health for each unit. A unit that appears or vanishes changes the length, so one comparison
    // catches that as well as any movement or damage.
    auto field = [&] {
        std::vector<float> f{static_cast<float>(Time::time()), static_cast<float>(loader->MeatCount),
                             mine->Health, theirs->Health};
        std::vector<CharacterHandler*> units;
        scene().FindObjectsOfType(units);
        for (CharacterHandler* u : units) {
            const Vector3 p = u->transform()->Position();
            f.insert(f.end(), {p.x, p.y, u->Health()});
        }
        return f;
    };
    // Taken before the pause and resume, so the comparison below covers those as well as the three
    // seconds of stepping.
    const std::vector<float> standing = field();
    BattleClock* clock = BattleClock::Instance();
    ASSERT_NE(clock, nullptr);
    clock->Pause();
    // Resuming has to bring back the scale that was in force before the pause, here 0. Going to 1
    // would set the battle running behind the open offer.
    clock->Resume();
    StepSeconds(3);
    EXPECT_EQ(field(), standing);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    EXPECT_FLOAT_EQ(offer->powerupCards[2]->canvasdata->alpha, 1) << "the cards flew in";
    PowerupCard* first = offer->powerupCards[0].get();
    PowerupUpDefinations* bought = first->Definition();
    ASSERT_NE(bought, nullptr);
    auto* params = dynamic_cast<ParametersManager*>(gm->playerParams.get());
    // The parameter and the purchase count are read before the tap that changes them. The count is
    // shared by all cards, so it is compared as a difference.
    const float before = params->GetParameterByType(bought->upgradeType)->currentValue;
    const int cards = PowerupCard::TotalBought();

    ASSERT_TRUE(Tap(first->buyButton.get()));
    EXPECT_FALSE(offer->IsOpen());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "the battle goes on";
    EXPECT_EQ(waves->WavesStarted(), 2) << "the purchase started wave 2";
    EXPECT_EQ(bought->level, 1);
    EXPECT_EQ(PowerupCard::TotalBought(), cards + 1);
    const float after = params->GetParameterByType(bought->upgradeType)->currentValue;
    // The card is whichever one was drawn first, so no fixed amount is expected; one whose two
    // increases add up to zero need not raise its parameter.
    EXPECT_TRUE(after > before || bought->valueIncrease + bought->percentIncrease == 0)
        << bought->name << " raised its parameter from " << before << " to " << after;
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}

TEST_F(Game, DoubleDamageBoughtBetweenWavesLastsUntilTheNextWaveIsCleared) {
    ASSERT_TRUE(loaded);
    store.SetInt("TutorialIndex", 1);
    // Shuffles at 50, 100, 150, 200 and 250 come to 750, which this covers.
    store.SetFloat("CoinsCurrent", 1000);  // for shuffles
    LoadLevel(1);
    WaveManager* waves = scene().FindObjectOfType<WaveManager>();
    PowerUpContainer* offer = Offer(canvas);
    ASSERT_TRUE(waves && offer);
    // A sturdier enemy castle, so the battle outlasts wave 2 even with double damage.
    auto* enemy = dynamic_cast<CastleHandler*>(gm->enemyCastle.get());
    ASSERT_NE(enemy, nullptr);
    // Health and its maximum go up together, before the battle starts, so the castle is at full
    // health by its own measure.
    enemy->Health = enemy->MaxHealth = 100000;
    ASSERT_TRUE(Tap(canvas->StartButton.get()));
    ASSERT_TRUE(HoldUntil(90, [&] { return offer->IsOpen(); }));
    StepSeconds(1);

    // Shuffle until the offer holds double damage; each shuffle costs 50 more.
    auto doubleDamage = [&]() -> PowerupCard* {
        for (const auto& card : offer->powerupCards)
            if (card->gameObject()->activeSelf() &&
                card->Definition()->upgradeType == UpgradeType::DoubleDamageNextWave)
                return card.get();
        return nullptr;
    };
    int shuffles = 0;
    // The bound keeps an unlucky run of draws from looping forever; the assertion after the loop
    // then reports how many were tried.
    while (!doubleDamage() && shuffles < 8) {
        const float coins = CoinsManager::Instance()->coins();
        // Read before the tap, which both takes this price and raises it for the next round.
        const int price = offer->initialPrice;
        ASSERT_TRUE(Tap(offer->ShuffleButton.get()));
        EXPECT_FLOAT_EQ(CoinsManager::Instance()->coins(), coins - static_cast<float>(price));
        StepSeconds(1);
        ++shuffles;
    }
    PowerupCard* card = doubleDamage();
    ASSERT_NE(card, nullptr) << "never offered in " << shuffles << " shuffles";
    ASSERT_TRUE(Tap(card->buyButton.get()));
    EXPECT_TRUE(gm->doubleDamagePowerup);
    EXPECT_EQ(waves->WavesStarted(), 2);
    EXPECT_EQ(offer->initialPrice, 50) << "the shuffle price starts again";

    bool heldThroughWave2 = true;
    ASSERT_TRUE(HoldUntil(90, [&] {
        // Once false the flag stays false, so a lapse in any polled frame of wave 2 is remembered.
        // Frames after the clear are left out, since the power-up is meant to be gone by then.
        if (waves->WavesCleared() < 2) heldThroughWave2 = heldThroughWave2 && gm->doubleDamagePowerup;
        // A decided battle also ends the wait, so losing early is reported by the next assertion
        // and not as a timeout.
        return waves->WavesCleared() >= 2 || gm->battleOutcome != 0;
    }));
    ASSERT_EQ(waves->WavesCleared(), 2) << "the battle ended before wave 2 was cleared";
    EXPECT_TRUE(heldThroughWave2);
    EXPECT_FALSE(gm->doubleDamagePowerup) << "gone once wave 2 is cleared";
}

// A shuffle the coins do not cover looks so, greyed with its price in red, and a tap on it is
// answered with a no: nothing is drawn again and nothing paid.
TEST_F(Game, AShuffleTheCoinsDoNotCoverLooksSoAndSaysNo) {
    ASSERT_TRUE(loaded);
    store.SetInt("TutorialIndex", 1);
    LoadLevel(1);
    PowerUpContainer* offer = Offer(canvas);
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(Tap(canvas->StartButton.get()));
    ASSERT_TRUE(HoldUntil(90, [&] { return offer->IsOpen(); }));
    StepSeconds(1);
    const float coins = CoinsManager::Instance()->coins();
    // Guards the premise: if wave 1 ever paid enough for a shuffle, the checks below would be
    // testing the wrong case.
    ASSERT_LT(coins, static_cast<float>(offer->initialPrice));
    Button* shuffle = offer->ShuffleButton.get();
    EXPECT_FALSE(shuffle->interactable);
    // The flag alone would not show that the player sees anything; this checks the tint reaches
    // the button's image.
    EXPECT_EQ(shuffle->GetComponent<Image>()->StateTint(), shuffle->colors.disabled);
    EXPECT_EQ(shuffle->colors.disabled.a, 1) << "greyed, not faded";
    EXPECT_EQ(offer->ShufflePriceText->color, offer->shuffleShortColor);
    // A copy, so it keeps the old draw even if the offer changes its own list.
    const std::vector<int> drawn = offer->selectedIndices;
    const int heard = audio.PlayCount(NoSound);
    // The tap must still reach a button that is not interactable, or there would be nothing to
    // answer with a no.
    ASSERT_TRUE(Tap(shuffle));
    EXPECT_EQ(audio.PlayCount(NoSound), heard + 1);
    EXPECT_EQ(offer->selectedIndices, drawn);
    EXPECT_FLOAT_EQ(CoinsManager::Instance()->coins(), coins);
    EXPECT_EQ(shuffle->GetComponent<Animator>()->CurrentStateName(), "Error");
}

TEST_F(Game, CoinsFromABattleBuyAnUpgradeThatOutlivesARestart) {
    ASSERT_TRUE(loaded);
    store.SetInt("TutorialIndex", 1);
    // Eight short of the price of 50. At two coins a kill, four kills close the gap.
    store.SetFloat("CoinsCurrent", 42);  // from earlier levels: not yet enough
    LoadLevel(1);
    UpgradesButton* castle = UpgradeOf(UpgradeType::CastleHealth);
    ASSERT_NE(castle, nullptr);
    EXPECT_FALSE(castle->IsIntractable());
    EXPECT_EQ(castle->upgradeButton->Pricetxt->text, "50");
    EXPECT_TRUE(Tap(castle->button.get()));
    EXPECT_FALSE(store.HasKey("LevelCurrent0")) << "too dear to buy";
    EXPECT_EQ(audio.PlayCount(NoSound), 1) << "the tap is answered";
    EXPECT_EQ(castle->anim->CurrentStateName(), "Error");
    EXPECT_EQ(CoinsManager::Instance()->ErrorCoins->CurrentStateName(), "Error") << "the coins are short";

    ASSERT_TRUE(Tap(canvas->StartButton.get()));
    ASSERT_TRUE(gm->gameStarted);
    ASSERT_TRUE(HoldUntil(90, [&] { return CoinsManager::Instance()->coins() >= 50; }))
        << "coins " << CoinsManager::Instance()->coins();

    LoadLevel(1);  // the next start screen
    castle = UpgradeOf(UpgradeType::CastleHealth);
    ASSERT_TRUE(castle->IsIntractable());
    // Read here and not taken as 50, since the battle may have paid more than the price by the
    // time the wait ended.
    const float coins = CoinsManager::Instance()->coins();
    ASSERT_TRUE(Tap(castle->button.get()));
    EXPECT_FLOAT_EQ(CoinsManager::Instance()->coins(), coins - 50);
    EXPECT_EQ(castle->upgradeButton->Pricetxt->text, "90");
    // The text gives the present value and then the next one, so its first number must agree with
    // the castle's maximum health below.
    EXPECT_EQ(castle->upgradeButton->PerkText->text, "175 > 200");
    EXPECT_EQ(gm->castleHandler->GetMaxHealth(), 175);

    Restart(1);
    // The restart leaves the earlier pointer stale. What the new button shows has to come from the
    // settings file.
    castle = UpgradeOf(UpgradeType::CastleHealth);
    EXPECT_EQ(castle->upgradeButton->Pricetxt->text, "90");
    EXPECT_EQ(castle->upgradeButton->PerkText->text, "175 > 200");
    EXPECT_EQ(gm->castleHandler->GetMaxHealth(), 175) << "the castle starts upgraded";
    EXPECT_FLOAT_EQ(store.GetFloat("priceCurrent01"), 90);
    EXPECT_EQ(store.GetInt("LevelCurrent0"), 2);
    EXPECT_EQ(store.GetInt("CastleHealth"), 175);

    // What the game's own dump of the file shows.
    const std::string out = (dir / "dump.txt").string();
    // A separate process reads the file, so the values must have reached the disk and not just
    // this process's memory. The quotes keep paths with spaces whole in the shell.
    const std::string cmd = std::string("'") + CD_APP_BINARY + "' --store '" + StorePath() +
                            "' --dump-store >'" + out + "' 2>/dev/null";
    // Zero means the shell ran and the binary succeeded; without that the dump could be empty or
    // partial.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream dump(out);
    const std::string json((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    for (const char* key : {"\"priceCurrent01\":90", "\"LevelCurrent0\":2", "\"CastleHealth\":175"})
        EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
}

}  // namespace
}  // namespace e2e
