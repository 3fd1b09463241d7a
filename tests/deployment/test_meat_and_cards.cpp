/*
 * Tests how meat builds up and pays for cards, and how dragging a card puts a troop on the field.
 * The Meat tests watch a loader's count, events and cards, while the Cards fixture adds a pool, a
 * castle and a running battle and works through injected touches. Timing is checked in frames of
 * 1/60 s with a margin around the exact moment. A Step has to follow Loader before the meat or the
 * dealt cards are read.
 */
#include <gtest/gtest.h>

#include "deployment/ContinuousTroopSpawnerUsingMouseEvents.h"
#include "deployment/DeployKit.h"
#include "platform/Log.h"

namespace deploy_tests {
namespace {

constexpr Color Usable{1, 1, 1, 1};
constexpr Color Dimmed{0.6f, 0.6f, 0.6f, 0.5f};

class Meat : public DeployWorld {};

TEST_F(Meat, GrowsAtMostOneUnitAFrameAtTheMeatRate) {
    // Ten units at rate 1 need 600 frames in exact arithmetic, or 610 if rounding makes each take
    // 61; 612 frames leave room for that yet fall short of an eleventh. At rate 150 a frame brings
    // 150 / 60 = 2.5, gives one unit and drops the rest, so 10 frames give 10.
    struct Case {
        float rate;
        int frames;
        int gained;
    };
    // 60 frames of 1/60 s reach 1 only up to rounding; 2.5 units' worth in a frame still give one.
    const Case cases[] = {{1, 58, 0}, {1, 62, 1}, {1, 612, 10}, {0, 600, 0}, {150, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // Stored before the loader is made, because the loader has taken its rate from the store
        // by the end of its first frame.
        store.SetFloat("MeatRate", c.rate);
        TroopLoader* loader = Loader({Record("knight", 4)}, 1);
        Step();
        ASSERT_EQ(loader->MeatCount, 10) << "DefaultMeat of the game data";
        EXPECT_EQ(loader->meatrate, c.rate);
        Step(30);
        EXPECT_EQ(loader->MeatCount, 10) << "nothing grows before the battle";
        EXPECT_EQ(loader->elapsedTime, 0);

        gm->gameStarted = true;
        int raised = 0;
        loader->OnMeatModified.AddListener([&](int n) {
            ++raised;
            EXPECT_EQ(n, loader->MeatCount);
        });
        for (int f = 0; f < c.frames; ++f) {
            const int before = loader->MeatCount;
            Step();
            EXPECT_LE(loader->MeatCount - before, 1);
            EXPECT_LT(loader->elapsedTime, 1);
            EXPECT_EQ(loader->MeatProgressBar->fillAmount, loader->elapsedTime)
                << "the bar shows the progress";
            if (loader->MeatCount > before) {
                EXPECT_EQ(loader->elapsedTime, 0) << "what went past 1 is dropped";
            }
        }
        EXPECT_EQ(loader->MeatCount - 10, c.gained);
        EXPECT_EQ(raised, c.gained);
        EXPECT_EQ(loader->MeatText->text, std::to_string(loader->MeatCount));
        // The cases share one world: the battle is stopped so that the next loader can show no
        // growth before it starts, and the Step lets the old loader go before another is built.
        gm->gameStarted = false;
        scene().Destroy(loader->gameObject());
        Step();
    }
}

// A card shows whether the meat pays for it from the first frame (10 meat to start) and after every
// change of meat, a crate's included; a spend the meat cannot pay takes nothing.
TEST_F(Meat, ACardIsUsableAtExactlyItsCostFromTheFirstFrameAndAfterEveryChange) {
    // Costs of 10 and 11 sit on both sides of the starting 10 meat, so a card that needed more
    // than its cost would be caught.
    TroopLoader* loader = Loader({Record("knight", 10), Record("archer", 11)}, 2);
    Step();
    TroopCardInteractable* atCost = loader->troopsCards[0];
    TroopCardInteractable* above = loader->troopsCards[1];
    EXPECT_EQ(atCost->ThisImage->color, Usable);
    EXPECT_TRUE(atCost->ThisImage->raycastTarget);
    EXPECT_EQ(above->ThisImage->color, Dimmed);
    EXPECT_EQ(above->Icon->color, Dimmed);
    EXPECT_FALSE(above->IsAffordable());

    // A dimmed card takes the press, so it is no press on the field, but no drag starts: the tap
    // is answered with a no.
    Press(CardHome(1));
    EXPECT_FALSE(above->isDragging);
    Release(CardHome(1));
    EXPECT_EQ(audio.PlayCount(NoSound), 1);
    EXPECT_EQ(loader->MeatCount, 10) << "nothing paid";

    loader->IncreaseMeat(5);
    EXPECT_EQ(loader->MeatCount, 15);
    EXPECT_EQ(loader->MeatText->text, "15");
    EXPECT_EQ(above->ThisImage->color, Usable) << "meat from a crate lights the card at once";

    EXPECT_FALSE(loader->ConsumeMeat(16));
    EXPECT_EQ(loader->MeatCount, 15) << "never below zero";
    EXPECT_TRUE(loader->ConsumeMeat(15));
    EXPECT_EQ(loader->MeatCount, 0);
    EXPECT_EQ(atCost->ThisImage->color, Dimmed);
}

TEST_F(Meat, ThreeCardsAndTwoRecordsAreDealtZeroOneZero) {
    TroopLoader* loader = Loader({Record("knight", 4), Record("archer", 5, ObjectPoolTypes::Archer)}, 3);
    Step();
    EXPECT_EQ(loader->activeTroopsIndex, (std::vector<int>{0, 1, 0}));
    // Records are dealt round and round, card i taking record i mod 2; after three cards the index
    // stands at 3 mod 2 = 1.
    EXPECT_EQ(loader->currentTroopIndex, 1);
    const char* icons[] = {"icon_knight", "icon_archer", "icon_knight"};
    const int costs[] = {4, 5, 4};
    for (int i = 0; i < 3; ++i) {
        TroopCardInteractable* card = loader->troopsCards[std::size_t(i)];
        EXPECT_EQ(card->Cost, costs[i]);
        EXPECT_EQ(card->Icon->sprite, icons[i]);
        EXPECT_EQ(card->CostText->text, std::to_string(costs[i]));
        EXPECT_EQ(card->troopLoader.get(), loader);
    }
    EXPECT_EQ(loader->OnMeatModified.ListenerCount(), 3);
}

class Cards : public DeployWorld {
protected:
    void SetUp() override {
        // The pool's type has to match the one Record gives by default, Tank, or the card would
        // find no pool to take its troop from.
        pools->poolData.push_back(PoolData{});
        PoolData& p = pools->poolData.back();
        p.objectPoolType = ObjectPoolTypes::Tank;
        knight = Troop("KnightTemplate", {0, 0}, {{0, 0}})->gameObject();
        knight->GetComponent<CharacterHandler>()->initOnStart = true;
        knight->SetActive(false);
        p.objectTemplate = knight;
        player = Castle("PlayerCastle", CharacterTeam::PlayerTeam, {0, -8});
        player->canMoveObject = true;
        loader = Loader({Record("knight", 4)}, 1);
        card = loader->troopsCards[0];
        Step();
        gm->gameStarted = true;
    }
    int Troops() {
        int n = 0;
        for (const GameObject* o : pools->poolData[0].activeObjects) n += o != nullptr;
        return n;
    }

    GameObject* knight = nullptr;
    CastleHandler* player = nullptr;
    TroopLoader* loader = nullptr;
    TroopCardInteractable* card = nullptr;
};

TEST_F(Cards, ACardFollowsTheFingerFadesOverTheGroundAndFliesHome) {
    const Vector2 home = CardHome(0);
    Press(home + Vector2(20, 10));
    EXPECT_TRUE(card->isDragging);
    EXPECT_FALSE(card->canvasGroup->blocksRaycasts);
    MoveTo(home + Vector2(40, 60));
    MoveTo(home + Vector2(60, 100));
    // Gripped at (20, 10) from the pivot, so a finger at (60, 100) from home leaves the pivot at
    // (40, 90).
    EXPECT_EQ(card->rectTransform->PivotPosition(), home + Vector2(40, 90)) << "the grip is kept";
    EXPECT_EQ(card->canvasGroup->alpha, 1) << "still over the bar";

    // Into the ground: gone in 0.1 s, however the finger moves meanwhile.
    const Vector2 field(500, 900);
    // Five frames are 0.083 s, short of the 0.1 s fade, and the next two bring it to 0.117 s. The
    // point shifts from move to move, so a fade begun anew by each move would not finish in time.
    for (int i = 0; i < 5; ++i) MoveTo(field + Vector2(float(i), 0));
    EXPECT_GT(card->canvasGroup->alpha, 0);
    MoveTo(field);
    MoveTo(field + Vector2(9, 0));
    EXPECT_EQ(card->canvasGroup->alpha, 0);
    // Out again: back in 0.3 s.
    for (int i = 0; i < 17; ++i) MoveTo(home + Vector2(float(i), 60));
    // 17 frames are 0.283 s of the 0.3 s; two more make 0.317 s.
    EXPECT_LT(card->canvasGroup->alpha, 1);
    MoveTo(home + Vector2(0, 60));
    MoveTo(home + Vector2(9, 60));
    EXPECT_EQ(card->canvasGroup->alpha, 1);

    // Let go over the bar: nothing placed or paid, the card says no and flies home.
    EXPECT_EQ(audio.PlayCount(NoSound), 0);
    Release(home + Vector2(20, 60));
    EXPECT_FALSE(card->isDragging);
    EXPECT_TRUE(card->canvasGroup->blocksRaycasts);
    EXPECT_EQ(Troops(), 0);
    // The gesture takes 30 frames, about half of what a unit needs at a rate of 1, so growth does
    // not blur the count.
    EXPECT_EQ(loader->MeatCount, 10);
    EXPECT_EQ(audio.PlayCount(NoSound), 1) << "a drop off the ground is refused out loud";
    StepSeconds(0.25f);
    EXPECT_NE(card->rectTransform->anchoredPosition, card->originalPosition) << "on its way";
    StepSeconds(0.3f);
    EXPECT_EQ(card->rectTransform->PivotPosition(), home);
    EXPECT_EQ(card->canvasGroup->alpha, 1);
}

TEST_F(Cards, ACardLetGoOverTheGroundPutsItsTroopThereAndPays) {
    const Vector2 field(700, 1000);
    const float castleX = player->transform()->Position().x;
    Drag(CardHome(0), field);
    ASSERT_EQ(Troops(), 1);
    GameObject* troop = pools->poolData[0].activeObjects[0];
    EXPECT_TRUE(troop->activeSelf());
    const Vector3 at = troop->transform()->Position();
    const Vector3 expected = cam->ScreenToWorldPoint({field, 0});
    EXPECT_NEAR(at.x, expected.x, 1e-4f);
    EXPECT_NEAR(at.y, expected.y, 1e-4f);
    EXPECT_EQ(loader->MeatCount, 6);
    EXPECT_EQ(loader->MeatText->text, "6");
    EXPECT_EQ(Log::Count(LogLevel::Info, "Spawned troop at pointer."), 1);
    EXPECT_EQ(audio.PlayCount(NoSound), 0) << "a drop that places says no no";
    // The castle is free to move, as the later drag on the open field shows, so its standing still
    // here means something.
    EXPECT_EQ(player->transform()->Position().x, castleX) << "a card's drag never moves the castle";
    Step();
    EXPECT_TRUE(troop->GetComponent<CharacterHandler>()->IsCharacterAlive()) << "it joins the battle";

    // A finger on the open field moves it.
    StepSeconds(0.5f);  // the card is back in the bar
    Drag(ScreenOf({0, -3}), ScreenOf({2, -3}));
    EXPECT_NE(player->transform()->Position().x, castleX);
}

// A card taken up while the meat paid for it, let go once a spend elsewhere took that meat: nothing
// is placed and nothing paid.
TEST_F(Cards, ADropTheMeatCannotPayForPlacesNothing) {
    Press(CardHome(0));
    ASSERT_TRUE(card->isDragging);
    ASSERT_TRUE(loader->ConsumeMeat(8));  // 2 left, the card costs 4
    MoveTo({700, 1000});
    Release({700, 1000});
    EXPECT_EQ(Troops(), 0);
    EXPECT_EQ(loader->MeatCount, 2);
}

TEST_F(Cards, TheFreeSpawnerPlacesTwoOnThePressAndOneEachIntervalHeld) {
    auto* spawner = Make("Spawner")->AddComponent<ContinuousTroopSpawnerUsingMouseEvents>();
    spawner->troopTemplate = knight;
    // About 94 frames pass below, enough to grow a unit at a rate of 1; a rate of 0 keeps the
    // count at 10.
    loader->meatrate = 0;
    auto count = [&] {
        std::vector<DraggableItem*> all;
        scene().FindObjectsOfType(all);
        return static_cast<int>(all.size());
    };
    Press({500, 900});
    EXPECT_EQ(count(), 2);
    // 26 frames after the press are 0.433 s, short of the 0.5 s interval; 6 more make 0.533 s and
    // one more troop.
    Step(26);
    EXPECT_EQ(count(), 2);
    Step(6);
    EXPECT_EQ(count(), 3) << "0.5 s held";
    Release({500, 900});
    // A full second would hold two more intervals if the release did not end the spawning.
    StepSeconds(1);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(loader->MeatCount, 10) << "free of charge";
}

}  // namespace
}  // namespace deploy_tests
