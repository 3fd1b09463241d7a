/*
 * Exercises a first-in, first-out ring queue, a pool template that lends items in that order, and
 * the runner object that stays alive across scene loads. A pool is given a function that makes an
 * item and, optionally, actions to run on each take and each return. The fixture counts and names
 * what is made and records both actions, so a test can tell a reused item from a new one. Delayed
 * returns need frames to pass, so those tests step the engine to just before and just after the
 * delay.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "pooling/Poolable.h"
#include "pooling/RingQueue.h"
#include "pooling/RoutineRunner.h"
#include "support/TestWorld.h"

using namespace platform;
using game::Poolable;

namespace {

class Marker : public Component {
    PLATFORM_COMPONENT(Marker)
};

class PoolableTest : public testing_support::TestWorld {
protected:
    // Objects named item0, item1, ... in the order the factory makes them.
    std::unique_ptr<Poolable<GameObject*>> MakePool(int initialSize) {
        // The three functions capture the fixture, so a pool must not outlive it. They share one
        // counter and two logs, and a second pool in the same test therefore adds to the same
        // records.
        return std::make_unique<Poolable<GameObject*>>(
            initialSize, [this] { return Make("item" + std::to_string(made++)); },
            [this](GameObject* o) { inits.push_back(o->name); },
            [this](GameObject* o) { deinits.push_back(o->name); });
    }

    // Counts the items made and also numbers their names, so item2 is the third one made.
    int made = 0;
    std::vector<std::string> inits;
    std::vector<std::string> deinits;
};

TEST(RingQueueTest, KeepsFirstInFirstOutAcrossWrapsAndGrowth) {
    game::RingQueue<int> q;
    std::vector<int> out;
    int next = 0;
    // Take two, return three, many times over: the ring wraps and grows with items in it.
    for (int round = 0; round < 20; ++round) {
        // Each round leaves one more item than it found. After 20 rounds 60 numbers have gone in
        // and 40 have come out, which leaves 20.
        for (int i = 0; i < 3; ++i) q.push_back(next++);
        for (int i = 0; i < 2 && !q.empty(); ++i) {
            out.push_back(q.front());
            q.pop_front();
        }
    }
    EXPECT_EQ(q.size(), 20u);
    EXPECT_EQ(q.back(), next - 1);
    // Copied through the iterators before the queue is drained, so that walking the ring is
    // checked as well as popping it. The first number left is 60 - 20 = 40.
    std::vector<int> rest(q.begin(), q.end());
    while (!q.empty()) {
        out.push_back(q.front());
        q.pop_front();
    }
    ASSERT_EQ(out.size(), static_cast<std::size_t>(next));
    // The numbers went in as 0 to 59, so each must come out at its own index; a slip in wrapping
    // or growing would shift or repeat some.
    for (int i = 0; i < next; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(rest.front(), next - 20);
}

TEST_F(PoolableTest, HandsOutFirstInFirstOutAndCreatesWhenEmpty) {
    auto pool = MakePool(2);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(pool->IdleCount(), 2);
    EXPECT_FALSE(scene().Find("item0")->activeSelf());

    GameObject* a = pool->Get();
    GameObject* b = pool->Get();
    EXPECT_EQ(a->name, "item0");
    EXPECT_EQ(b->name, "item1");
    EXPECT_TRUE(a->activeSelf());
    GameObject* c = pool->Get();
    EXPECT_EQ(c->name, "item2");
    EXPECT_EQ(pool->IdleCount(), 0);  // a fresh item never joins the queue by itself

    // Returned in the opposite order to the takes, so that getting b before a shows that the order
    // of return decides, not the order of creation.
    pool->Return(b);
    pool->Return(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(deinits, (std::vector<std::string>{"item1", "item0"}));
    EXPECT_EQ(pool->Get(), b);
    EXPECT_EQ(pool->Get(), a);
    EXPECT_EQ(made, 3);
    // Five takes give five entries. The two items made when the pool was built were not logged
    // then, only when they were taken.
    EXPECT_EQ(inits, (std::vector<std::string>{"item0", "item1", "item2", "item1", "item0"}));
}

TEST_F(PoolableTest, EmptyPoolCreatesOnFirstTake) {
    auto pool = MakePool(0);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(pool->Get()->name, "item0");
    EXPECT_EQ(pool->IdleCount(), 0);
}

TEST_F(PoolableTest, ABatchPoolDoublesWhenDryAndHandsOutTheNewItemsInOrder) {
    auto pool = MakePool(2);
    pool->GrowInBatches(true);
    pool->Get();
    pool->Get();
    GameObject* third = pool->Get();  // dry: two more idle, one handed out
    // Two had been made, so running dry makes two more, for a total of four. One is handed out and
    // one stays idle.
    EXPECT_EQ(made, 4);
    EXPECT_EQ(pool->MadeCount(), 4);
    EXPECT_EQ(pool->IdleCount(), 1);
    EXPECT_TRUE(third->activeSelf());
    // Item2 is the idle one, so the third take received item3: the last item of a batch goes
    // straight to the caller and the others are queued.
    GameObject* idle = scene().Find("item2");
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(idle->activeSelf()) << "the batch waits inactive";
    EXPECT_EQ(pool->Get(), idle);
    EXPECT_EQ(made, 4);
    pool->Get();  // dry again: four more
    // Four had been made, so this batch is four: one handed out, three idle, eight in all.
    EXPECT_EQ(made, 8);
    EXPECT_EQ(pool->IdleCount(), 3);

    auto empty = MakePool(0);
    empty->GrowInBatches(true);
    // The counter is shared with the first pool, so it is reset to count only what this one makes.
    made = 0;
    empty->Get();
    // Doubling zero would give nothing to hand out, so a batch is at least one item.
    EXPECT_EQ(made, 1) << "an empty pool still makes one";
    EXPECT_EQ(empty->IdleCount(), 0);
}

// An empty optional stands for an argument left out of the take. The last two fields are the world
// position and the z angle the item must then have.
struct Placement {
    const char* name;
    std::optional<Vector3> position;
    std::optional<Quaternion> rotation;
    Vector3 expectedPosition;
    float expectedZ;
};

// With neither argument the item stays where it was. With only one, the other is reset: a missing
// position becomes the origin and a missing rotation becomes zero.
TEST_F(PoolableTest, PlacesOnlyWhenAskedAndFillsInTheMissingHalf) {
    const Quaternion turned = QuaternionFromEuler({0, 0, 90});
    const Placement cases[] = {
        {"neither", std::nullopt, std::nullopt, {5, 6, 0}, 30},
        {"rotation only", std::nullopt, turned, {0, 0, 0}, 90},
        {"position only", Vector3(1, 2, 0), std::nullopt, {1, 2, 0}, 0},
        {"both", Vector3(-3, 4, 0), turned, {-3, 4, 0}, 90},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory puts the item at (5, 6, 0), turned by 30 degrees, so an untouched transform
        // can be told from a reset one. Each case has its own pool and so starts from that
        // placement.
        Poolable<GameObject*> pool(1, [this] {
            GameObject* o = Make("placed");
            o->transform()->SetPosition({5, 6, 0});
            o->transform()->SetEulerAngles({0, 0, 30});
            return o;
        });
        GameObject* o = pool.Get(c.position, c.rotation);
        EXPECT_NEAR(glm::distance(o->transform()->Position(), c.expectedPosition), 0.f, 1e-4f);
        EXPECT_NEAR(o->transform()->EulerAngles().z, c.expectedZ, 1e-3f);
    }
}

TEST_F(PoolableTest, ParentsKeepingTheWorldPositionAndReturnGoesToTheRoot) {
    GameObject* holder = Make("holder");
    holder->transform()->SetPosition({10, 0, 0});
    auto pool = MakePool(1);
    GameObject* o = pool->Get(Vector3(1, 1, 0), std::nullopt, holder->transform());
    EXPECT_EQ(o->transform()->Parent(), holder->transform());
    // The holder stands at x = 10. Keeping the world position gives 1, where reading the 1 as
    // local to the holder would give 11.
    EXPECT_NEAR(o->transform()->Position().x, 1.f, 1e-4f);

    pool->Return(o);
    EXPECT_EQ(o->transform()->Parent(), nullptr);
    // Leaving the holder keeps the world position too: x is still 1, not the local -9 it had under
    // the holder.
    EXPECT_NEAR(o->transform()->Position().x, 1.f, 1e-4f);
}

TEST_F(PoolableTest, InactiveTakeStillParentsAndInitialises) {
    GameObject* holder = Make("holder");
    auto pool = MakePool(1);
    // The last argument only holds back activation; parenting and the take action still happen.
    GameObject* o = pool->Get(std::nullopt, std::nullopt, holder->transform(), false);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(o->transform()->Parent(), holder->transform());
    EXPECT_EQ(inits, std::vector<std::string>{"item0"});
}

TEST_F(PoolableTest, ComponentItemsActThroughTheirObject) {
    GameObject* holder = Make("holder");
    // The pooled item is the component, while activation, placement and parenting are applied to
    // the object that carries it.
    Poolable<Marker*> pool(1, [this] { return Make("marker")->AddComponent<Marker>(); });
    Marker* m = pool.Get(Vector3(2, 3, 0), std::nullopt, holder->transform());
    EXPECT_TRUE(m->gameObject()->activeSelf());
    EXPECT_EQ(m->transform()->Parent(), holder->transform());
    EXPECT_NEAR(m->transform()->Position().y, 3.f, 1e-4f);
    pool.Return(m);
    EXPECT_FALSE(m->gameObject()->activeSelf());
    EXPECT_EQ(pool.Get(), m);
}

TEST_F(PoolableTest, ItemsOfOtherKindsAreQueuedAndPassedToTheActions) {
    int next = 0;
    std::vector<int> seen;
    // Returns are logged as -v - 1, so even 0 would show up as negative and not be mistaken for a
    // take. Returning 1 logs -2.
    Poolable<int> pool(
        2, [&] { return next++; }, [&](int v) { seen.push_back(v); }, [&](int v) { seen.push_back(-v - 1); });
    // An int has no transform, so the position is accepted and ignored.
    EXPECT_EQ(pool.Get(Vector3(1, 1, 1)), 0);
    EXPECT_EQ(pool.Get(), 1);
    EXPECT_EQ(pool.Get(), 2);
    pool.Return(1);
    EXPECT_EQ(pool.Get(), 1);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, -2, 1}));
}

TEST_F(PoolableTest, DelayedReturnHonoursTheActiveStatus) {
    for (bool activeStatus : {true, false}) {
        SCOPED_TRACE(activeStatus);
        auto pool = MakePool(1);
        GameObject* o = pool->Get();
        // The status holds for the length of the wait only. With false the item is hidden at once
        // but still is not idle, so it cannot be taken before the second is over; with true it
        // stays visible until then.
        pool->ReturnWithDelay(o, 1.f, activeStatus);
        EXPECT_EQ(o->activeSelf(), activeStatus);
        EXPECT_EQ(pool->IdleCount(), 0);
        StepSeconds(0.9f);
        EXPECT_EQ(o->activeSelf(), activeStatus);
        EXPECT_EQ(pool->IdleCount(), 0);
        StepSeconds(0.2f);
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(pool->IdleCount(), 1);
    }
}

TEST_F(PoolableTest, DelayedTakeComesBackByItself) {
    auto pool = MakePool(1);
    // The third argument is a delay here, not a parent, and selects the take that schedules its
    // own return.
    GameObject* o = pool->Get(Vector3(1, 0, 0), std::nullopt, 0.5f);
    EXPECT_TRUE(o->activeSelf());
    StepSeconds(0.6f);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(pool->Get(), o);
}

TEST_F(PoolableTest, DelayedReturnOfAGoneItemOrPoolIsDropped) {
    auto pool = MakePool(2);
    GameObject* doomed = pool->Get();
    GameObject* kept = pool->Get();
    pool->ReturnWithDelay(doomed, 0.5f);
    pool->ReturnWithDelay(kept, 0.5f);
    // Two returns are pending and one item is destroyed, so only the other reaches the queue.
    Destroy(doomed);
    StepSeconds(0.6f);
    EXPECT_EQ(pool->IdleCount(), 1);
    EXPECT_EQ(pool->Get(), kept);

    pool->ReturnWithDelay(kept, 0.5f);
    // The pool goes before its pending return is due, so the routine must notice that and leave
    // both pool and item alone.
    pool.reset();
    StepSeconds(0.6f);  // nothing left to return to: no crash, the item stays as it was
    EXPECT_TRUE(kept->activeSelf());
}

TEST_F(PoolableTest, IdleItemsDestroyedWithTheirSceneAreSkipped) {
    auto pool = MakePool(2);
    Destroy(scene().Find("item0"));
    // Lets the destruction take effect while item0 is still queued.
    Step();
    EXPECT_EQ(pool->Get()->name, "item1");
    // The take before skipped the dead item0 and used up item1, so the queue is dry and a new item
    // is made.
    EXPECT_EQ(pool->Get()->name, "item2");
}

TEST_F(PoolableTest, RoutineRunnerIsMadeOnFirstUseAndOutlivesSceneLoads) {
    engine.SetSceneList({{"one", nullptr}, {"two", nullptr}});
    engine.LoadSceneNow(0);
    game::RoutineRunner* runner = game::RoutineRunner::Instance();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->gameObject()->name, "RoutineRunner");
    EXPECT_EQ(game::RoutineRunner::Instance(), runner);

    // Plain ints do not belong to a scene, so the return can only be lost if the waiting routine
    // dies with the old scene.
    Poolable<int> pool(1, [] { return 7; });
    int returned = pool.Get();
    pool.ReturnWithDelay(returned, 0.5f);
    engine.LoadScene(1);
    StepSeconds(0.6f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_EQ(game::RoutineRunner::Instance(), runner);
    // The single item was out, so an idle count of 1 shows that the return ran after the scene
    // changed.
    EXPECT_EQ(pool.IdleCount(), 1);
}

}  // namespace
