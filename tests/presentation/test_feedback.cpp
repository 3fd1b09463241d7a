// Reward feedback: bonus labels, money sprites flying to the balance, delayed money.
#include <gtest/gtest.h>

#include <memory>

#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "platform/Camera.h"
#include "platform/InputSystem.h"
#include "platform/RectTransform.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/TweenSystem.h"
#include "presentation/CollectMoney.h"
#include "presentation/MoneyCountPanel.h"
#include "presentation/PlayMoney.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;
using namespace game;

// Supplies a tagged main camera, a canvas and the tween system that moves things on it. Elements
// are placed in screen points, so their positions can be compared directly with what the camera
// projects.
class Feedback : public testing_support::TestWorld {
protected:
    Feedback() {
        engine.AddSystem(&tweens);
        GameObject* camObj = Make("Main Camera");
        camObj->tag = "MainCamera";
        camObj->transform()->SetPosition({0, 0, -10});
        cam = camObj->AddComponent<Camera>();
        cam->orthographicSize = 10;
        canvas = Make("Canvas")->transform();
        canvas->gameObject()->AddComponent<RectTransform>();
    }
    // The time scale is global, so a test that changes it must not pass it on to the next.
    ~Feedback() override { Time::SetTimeScale(1); }

    // A screen element placed by its pivot (bottom-left anchored, so positions are screen points).
    GameObject* Element(const char* name, Vector2 at) {
        GameObject* o = Make(name, canvas);
        auto* r = o->AddComponent<RectTransform>();
        r->anchorMin = r->anchorMax = {0, 0};
        r->sizeDelta = {80, 80};
        r->SetPivotPosition(at);
        return o;
    }
    static Vector2 At(GameObject* o) { return o->GetComponent<RectTransform>()->PivotPosition(); }

    // One object serves as the label's root, its text and its rectangle, so moving or hiding it
    // affects the whole label.
    Bonus* Label(const char* name) {
        GameObject* o = Element(name, {0, 0});
        auto* b = o->AddComponent<Bonus>();
        b->parent = o;
        b->bonustext = o->AddComponent<Text>();
        return b;
    }

    TweenSystem tweens;
    Camera* cam = nullptr;
    Transform* canvas = nullptr;
};

TEST_F(Feedback, BonusLabelsShowTheAmountAtTheWorldPointAndAreUsedInTurn) {
    GameObject* obj = Make("Panel");
    auto* panel = obj->AddComponent<MoneyCountPanel>();
    Bonus* first = Label("First");
    Bonus* second = Label("Second");
    panel->BonusQueue.bonuses = {first, second};
    // Builds the queue of labels from the list, so the list has to be assigned first.
    panel->BonusQueue.init();

    const Vector3 world(2, 3, 0);
    // With true the label is put exactly on the projected point; left out, as in the second call,
    // it may land somewhere around it. Whole amounts are shown without decimals.
    panel->BonusQueue.playbonus(2, world, true);
    EXPECT_EQ(first->bonustext->text, "+2$");
    const Vector3 screen = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(glm::length(At(first->gameObject()) - Vector2(screen.x, screen.y)), 0, 1e-3)
        << "exactly there";

    panel->BonusQueue.playbonus(2.5f, world);
    EXPECT_EQ(second->bonustext->text, "+2.5$");
    const float spread = glm::length(At(second->gameObject()) - Vector2(screen.x, screen.y));
    // The radius is in world units and is converted to pixels for the comparison, with a little
    // slack for rounding.
    EXPECT_LE(spread, Bonus::SpreadRadius * cam->PixelsPerUnit() + 1e-3f) << "within the spread";

    panel->BonusQueue.playbonus(7, {-4, 0, 0}, true);
    EXPECT_EQ(first->bonustext->text, "+7$") << "the third request reuses the first label";
    EXPECT_EQ(second->bonustext->text, "+2.5$");
    ASSERT_EQ(panel->BonusQueue.bonusUIs.size(), 2u);
    // A label goes to the back of the queue when it is used. After first, second, first the next
    // in line is second.
    EXPECT_EQ(panel->BonusQueue.bonusUIs.front().get(), second);
}

TEST_F(Feedback, ABonusLabelRisesFadesAndHidesOverItsLifetime) {
    Bonus* b = Label("Label");
    b->rise = 100;
    b->lifetime = 1;
    // Hidden beforehand, so the check that it is active shows that playing the label is what
    // reveals it.
    b->gameObject()->SetActive(false);
    b->playbonus({0, 0, 0}, 2, true);
    const Vector2 start = At(b->gameObject());
    ASSERT_TRUE(b->gameObject()->activeSelf());
    StepSeconds(0.5f);
    // Half the lifetime has passed and more than half of the 100 is covered, so the rise is
    // quicker at the start than at the end.
    EXPECT_GT(At(b->gameObject()).y, start.y + 50);
    StepSeconds(0.55f);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_NEAR(At(b->gameObject()).y, start.y + 100, 1e-3);

    // Taken again while showing: it starts over from the new point and lives its whole lifetime.
    b->playbonus({0, 0, 0}, 2, true);
    StepSeconds(0.8f);
    // By the last check 1.3 seconds have passed since the first play but only 0.5 since this one.
    // The label is still visible, so the first play's ending must not hide it.
    b->playbonus({1, 0, 0}, 4, true);
    StepSeconds(0.5f);
    EXPECT_TRUE(b->gameObject()->activeSelf());
    EXPECT_EQ(b->bonustext->text, "+4$");
}

TEST_F(Feedback, MoneySpritesFlyToTheTargetInHalfASecondTimesTheTimeScale) {
    struct Case {
        float scale, seconds;
    };
    for (Case c : {Case{1, 0.5f}, Case{2, 1.0f}, Case{0, 0}}) {
        SCOPED_TRACE(c.scale);
        // Every case starts from an empty scene. The canvas goes with the rest and has to be made
        // again before Element can parent anything to it.
        scene().Clear();
        canvas = Make("Canvas")->transform();
        canvas->gameObject()->AddComponent<RectTransform>();
        GameObject* target = Element("Balance", {900, 1800});
        GameObject* sprite = Element("Coin", {0, 0});
        auto* money = Make("Money")->AddComponent<PlayMoney>();
        money->target = target;
        money->moneysprites = {sprite};
        // The first run hides the sprites and queues them; before it there is nothing to send
        // flying.
        Step();
        ASSERT_FALSE(sprite->activeSelf());

        Time::SetTimeScale(c.scale);
        EXPECT_FLOAT_EQ(PlayMoney::FlightDuration(), c.seconds);
        money->Playmoney({100, 200, 0}, false);
        EXPECT_TRUE(sprite->activeSelf());
        EXPECT_EQ(At(sprite), Vector2(100, 200)) << "a screen point is taken as it is";
        money->Playmoney({0, 0, 0}, false);  // the only sprite is flying: dropped
        // The target is moved after take-off, yet the sprite must land at (900, 1800), so the
        // destination is fixed at the start of the flight.
        target->GetComponent<RectTransform>()->SetPivotPosition({0, 1800});  // not followed

        // Game time runs at the scale; stop just short of the flight, then just past it.
        if (c.seconds > 0) {
            // At scale 2 the flight lasts 1 second of game time, which is 0.5 seconds of stepping.
            // This stops at 0.45, and the next step ends at 0.55.
            StepSeconds(c.seconds / c.scale - 0.05f);
            EXPECT_TRUE(sprite->activeSelf());
            EXPECT_LT(glm::length(At(sprite) - Vector2(900, 1800)), 120) << "almost there (out-circular)";
            StepSeconds(0.1f);
        } else {
            // At scale 0 the flight has no length, so one frame must finish it even though game
            // time stands still.
            Step();
        }
        EXPECT_FALSE(sprite->activeSelf());
        EXPECT_EQ(At(sprite), Vector2(900, 1800));
        // One entry and no more: the request dropped during the flight did not queue the sprite a
        // second time.
        EXPECT_EQ(money->MoneySpritesQueue.size(), 1u) << "back in the queue";
    }
}

TEST_F(Feedback, AWorldPointIsSeenThroughTheMainCamera) {
    GameObject* sprite = Element("Coin", {0, 0});
    auto* money = Make("Money")->AddComponent<PlayMoney>();
    money->target = Element("Balance", {900, 1800});
    money->moneysprites = {sprite};
    // The main camera is looked up on the first run, so a world point can be converted only after
    // this step.
    Step();
    EXPECT_EQ(money->maincamera.get(), cam);
    money->Playmoney({1, -2, 0}, true);
    const Vector3 screen = cam->WorldToScreenPoint({1, -2, 0});
    // Read without another step, so the sprite is still at its starting point and has not begun to
    // move.
    EXPECT_NEAR(glm::length(At(sprite) - Vector2(screen.x, screen.y)), 0, 1e-3);
}

TEST_F(Feedback, DelayedMoneyAddsWhatIsCachedWhenItRuns) {
    SettingsStore store;
    store.Open(":memory:");
    SettingsStore::SetCurrent(&store);
    // The store and the starting data are put in place before the managers are added and first
    // run.
    Resources::Register<GameData>("GameData", std::make_shared<GameData>(GameData{0, 0}));
    GameObject* managers = Make("Managers");
    managers->AddComponent<GameManager>();
    auto* coins = managers->AddComponent<CoinsManager>();
    int raised = 0;
    coins->OnmoneyValueChanged.AddListener([&] { ++raised; });
    auto* collect = Make("Collect")->AddComponent<CollectMoney>();
    Step();

    collect->AddMoneyWithDelay({0, 0, 0}, 5);
    StepSeconds(0.5f);
    // Halfway through the first wait the cached amount changes from 5 to 7. Each call keeps its
    // own timer but they share that amount, so the 5 is never added.
    collect->AddMoneyWithDelay({0, 0, 0}, 7.f);
    StepSeconds(0.45f);
    EXPECT_FLOAT_EQ(coins->coins(), 0) << "nothing before a second has passed";
    StepSeconds(0.1f);
    // At 1.05 seconds the first timer has fired and the second, started at 0.5, has not.
    EXPECT_FLOAT_EQ(coins->coins(), 7) << "the first call adds the 7 cached since";
    StepSeconds(0.5f);
    // At 1.55 seconds the second timer has added its 7 as well. The change event was raised once
    // for each addition.
    EXPECT_FLOAT_EQ(coins->coins(), 14);
    EXPECT_EQ(raised, 2);

    // The managers are removed while the data and the store are still registered. The store is
    // local, so the current pointer has to be cleared before the test returns.
    scene().Clear();
    Resources::Unregister("GameData");
    SettingsStore::SetCurrent(nullptr);
}

}  // namespace
