// First-time hints as a new player meets them in the shipped levels: each once, when it first
// matters, kept across a restart, never over what it points at, and gone at one tap.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "deployment/TroopCardInteractable.h"
#include "deployment/TroopLoader.h"
#include "e2e/GameKit.h"
#include "economy/PowerUpContainer.h"
#include "economy/UpgradesButton.h"
#include "hints/FirstTimeHints.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "presentation/BattleClock.h"
#include "presentation/CardUnlock.h"
#include "waves/GateMultiplier.h"

namespace e2e {
namespace {

class Hints : public Game {
protected:
    Hints() {
        store.SetInt("TutorialIndex", 1);
        for (const auto& [name, kind] : HintKindNames) store.DeleteKey(FirstTimeHints::KeyOf(kind));
        // The new cards' moments come before these hints on their levels; they are not what is tested here.
        for (const char* unit : {"archer", "rocketeer"}) store.SetInt(CardUnlock::KeyFor(unit), 1);
    }
    FirstTimeHints* hints() { return FirstTimeHints::Instance(); }
    // Steps until a hint is up (true) or `seconds` of frames pass.
    bool UntilHint(float seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            if (hints() && hints()->Showing()) return true;
            Step();
        }
        return hints() && hints()->Showing();
    }
    ScreenRect BubbleRect() { return hints()->bubble->Rect(); }
    static bool Meet(const ScreenRect& a, const ScreenRect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }
    ScreenRect OnScreen(const Bounds& b) {
        const Vector3 lo = gm->mainCam->WorldToScreenPoint(b.Min()),
                      hi = gm->mainCam->WorldToScreenPoint(b.Max());
        return {{lo.x, lo.y}, {hi.x, hi.y}};
    }
};

// The first card's hint on the level where cards first matter: kept in the store the moment it
// shows, the battle stands under it (no meat, nothing moves) until one tap, and a restart does not
// bring it back.
TEST_F(Hints, AHintShowsOnceStopsTheBattleUntilATapAndIsKept) {
    ASSERT_TRUE(loaded);
    LoadLevel(1);
    ASSERT_TRUE(Tap(canvas->StartButton.get()));
    ASSERT_TRUE(UntilHint(10));
    EXPECT_EQ(hints()->ShownKind(), HintKind::Gates) << "level 1 has gates, and cards do not matter yet";
    Tap(hints()->catcher.get());

    LoadLevel(2);
    ASSERT_TRUE(Tap(canvas->StartButton.get()));
    ASSERT_TRUE(UntilHint(10));
    ASSERT_EQ(hints()->ShownKind(), HintKind::Cards);
    EXPECT_EQ(store.GetInt(FirstTimeHints::KeyOf(HintKind::Cards)), 1) << "kept as it shows";
    auto* loader = dynamic_cast<TroopLoader*>(gm->TroopsLoader.get());
    ASSERT_NE(loader, nullptr);
    const int meat = loader->MeatCount;
    const double battleTime = Time::timeAsDouble();
    StepSeconds(3);
    EXPECT_TRUE(hints()->Showing()) << "it waits for the player";
    EXPECT_TRUE(BattleClock::Paused());
    EXPECT_EQ(loader->MeatCount, meat) << "the battle stands while it is read";
    EXPECT_EQ(Time::timeAsDouble(), battleTime);
    // Whatever the tap lands on, it closes the hint and does nothing else.
    const Vector2 card = loader->troopsCards[0]->rectTransform->Centre();
    fingers.push_back([card](Input& in) { in.InjectPointerDown(card); });
    fingers.push_back([card](Input& in) { in.InjectPointerUp(card); });
    Step(3);
    EXPECT_FALSE(hints()->Showing());
    EXPECT_FALSE(loader->troopsCards[0]->isDragging);
    EXPECT_FALSE(BattleClock::Paused());
    StepSeconds(1.5f);
    EXPECT_GT(loader->MeatCount, meat) << "one tap, and the battle goes on";

    Restart(2);
    ASSERT_TRUE(Tap(canvas->StartButton.get()));
    std::set<HintKind> shown;
    for (int f = 0; f < 60 * 20; ++f) {
        if (auto k = hints()->ShownKind()) {
            shown.insert(*k);
            Tap(hints()->catcher.get());
        }
        Step();
    }
    EXPECT_EQ(shown.count(HintKind::Cards), 0u) << "never twice";
    EXPECT_EQ(shown.count(HintKind::RedGates), 1u) << "the next one, some play later";
}

// Each hint's bubble leaves what it points at in sight: the upgrade, the gate, the offer's cards.
TEST_F(Hints, ABubbleNeverCoversWhatItPointsAt) {
    ASSERT_TRUE(loaded);
    store.SetFloat("CoinsCurrent", 60);
    LoadLevel(1);
    ASSERT_TRUE(UntilHint(3));
    ASSERT_EQ(hints()->ShownKind(), HintKind::Upgrade) << "the coins buy one, on the start panel";
    std::vector<UpgradesButton*> upgrades;
    scene().FindObjectsOfType(upgrades);
    for (UpgradesButton* b : upgrades) {
        if (b->IsIntractable()) {
            EXPECT_FALSE(Meet(BubbleRect(), b->GetComponent<RectTransform>()->Rect()));
        }
    }
    // The heading over the cards stays in sight; the panel's tip, which the hand would lie over,
    // gives way while the hint is up and comes back with the tap.
    Transform* heading = canvas->UpgradeUI->transform()->Find("Heading");
    GameObject* tip = canvas->StartUI->transform()->Find("Card/Hint")->gameObject();
    ASSERT_NE(heading, nullptr);
    EXPECT_FALSE(Meet(BubbleRect(), heading->GetComponent<RectTransform>()->Rect()));
    EXPECT_FALSE(tip->activeSelf());
    Tap(hints()->catcher.get());
    Step(2);
    EXPECT_TRUE(tip->activeSelf());

    ASSERT_TRUE(Tap(canvas->StartButton.get()));
    ASSERT_TRUE(UntilHint(10));
    ASSERT_EQ(hints()->ShownKind(), HintKind::Gates);
    // The gate the finger touches.
    const Vector2 finger = hints()->hand->anchoredPosition + hints()->fingertip;
    std::vector<GateMultiplier*> gates;
    scene().FindObjectsOfType(gates);
    int pointed = 0;
    for (GateMultiplier* g : gates) {
        ScreenRect art = OnScreen(g->gameObject()->GetComponentInChildren<SpriteRenderer>()->Bounds());
        if (!ScreenRect{art.min - Vector2(0, 30), art.max}.Contains(finger)) continue;
        ++pointed;
        EXPECT_FALSE(Meet(BubbleRect(), art));
    }
    EXPECT_EQ(pointed, 1);
    Tap(hints()->catcher.get());

    auto* offer = dynamic_cast<PowerUpContainer*>(canvas->powerupContainer.get());
    ASSERT_TRUE(HoldUntil(120, [&] { return offer->IsOpen(); }));
    ASSERT_TRUE(UntilHint(3));
    ASSERT_EQ(hints()->ShownKind(), HintKind::Offer);
    for (const auto& card : offer->powerupCards) {
        if (card->gameObject()->activeInHierarchy()) {
            EXPECT_FALSE(Meet(BubbleRect(), card->GetComponent<RectTransform>()->Rect()));
        }
    }
}

}  // namespace
}  // namespace e2e
