/*
 * Runs PhysicsSystem inside a small test world and checks its events, body and transform syncing,
 * queries and layer filtering. Listener components append each hook they hear to g_heard as text,
 * and tests step the world and count those lines. The fixture clears this shared record before a
 * test, and at its end checks that no Listener hook ran while the physics step was in progress.
 * Destroyed objects and removed components go at the end of the frame, so many checks need a Step
 * between the call and its effect.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Collider2D.h"
#include "platform/Physics.h"
#include "platform/Rigidbody2D.h"
#include "platform/Scene.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Every physics hook heard, as "listener event other".
std::vector<std::string> g_heard;
// Set by Note and never reset during a test, so one early hook is enough to fail the check in the
// fixture's destructor.
bool g_heardDuringStep = false;
// Copies of the begin events, kept so that their fields can be checked after stepping.
std::vector<Collision2D> g_collisions;

// Put on objects by the fixture's Circle and Box. A bare Make gives an object that records nothing
// itself, which matters in the child sensor tests.
class Listener : public Component {
    PLATFORM_COMPONENT(Listener)
public:
    void OnTriggerEnter(Collider2D* other) override { Note("enter", other); }
    void OnTriggerExit(Collider2D* other) override { Note("exit", other); }
    void OnContactBegin(const Collision2D& c) override {
        Note("begin", c.collider);
        g_collisions.push_back(c);
    }
    void OnContactEnd(const Collision2D& c) override { Note("end", c.collider); }

private:
    // Names are copied into the line at once, so the record can still be read after either object
    // is destroyed. The order is listener, event, other: "zone enter mover" was heard by zone.
    void Note(const char* what, Collider2D* other) {
        if (PhysicsSystem* p = PhysicsSystem::Current(); p && p->IsStepping()) g_heardDuringStep = true;
        g_heard.push_back(gameObject()->name + " " + what + " " + other->gameObject()->name);
    }
};

// Destroys whatever it first touches, from inside the hook.
class DestroyOnEnter : public Component {
    PLATFORM_COMPONENT(DestroyOnEnter)
public:
    // Destroy only marks the object; it goes at the end of the frame, so other hooks of this round
    // can still use it.
    void OnTriggerEnter(Collider2D* other) override { Destroy(other->gameObject()); }
};

// Compares whole lines, so the count tells a missing event (0) from a doubled one (2).
int Heard(const std::string& line) {
    return static_cast<int>(std::count(g_heard.begin(), g_heard.end(), line));
}

class Physics : public TestWorld {
protected:
    // The globals outlive a test, so they are emptied here rather than trusted to be fresh. The
    // system joins the engine before any object is made, so colliders find a world to join.
    Physics() {
        engine.AddSystem(&physics);
        g_heard.clear();
        g_collisions.clear();
        g_heardDuringStep = false;
    }
    ~Physics() override { EXPECT_FALSE(g_heardDuringStep) << "a hook ran inside the Box2D step"; }

    // The layer and position are set before the collider is added, so its fixture starts with the
    // right filter and place; a later layer change needs RefreshFilter. The rigidbody comes before
    // the collider, which then attaches to it directly instead of first getting a static body.
    GameObject* Circle(const std::string& name, Vector2 at, float radius, bool trigger = false, int layer = 0,
                       bool dynamic = true) {
        GameObject* o = Make(name);
        o->layer = layer;
        o->transform()->SetPosition({at, 0});
        if (dynamic) o->AddComponent<Rigidbody2D>();
        o->AddComponent<CircleCollider2D>(radius)->SetIsTrigger(trigger);
        o->AddComponent<Listener>();
        return o;
    }
    // Unlike Circle, a box is static by default: it has no Rigidbody2D and its collider stands on
    // a body of its own.
    GameObject* Box(const std::string& name, Vector2 at, Vector2 size, bool trigger = false, int layer = 0,
                    bool dynamic = false) {
        GameObject* o = Make(name);
        o->layer = layer;
        o->transform()->SetPosition({at, 0});
        if (dynamic) o->AddComponent<Rigidbody2D>();
        o->AddComponent<BoxCollider2D>(size)->SetIsTrigger(trigger);
        o->AddComponent<Listener>();
        return o;
    }
    static Rigidbody2D* Rb(GameObject* o) { return o->GetComponent<Rigidbody2D>(); }
    // Looks up by the base class, so it finds a circle or a box alike.
    static Collider2D* Col(GameObject* o) { return o->GetComponent<Collider2D>(); }

    PhysicsSystem physics;
};

// ---------------------------------------------------------------------------------------------------
// Events

TEST_F(Physics, TriggerEntersAndExitsOnceEachForBothSidesAfterTheStep) {
    GameObject* zone = Box("zone", {0, 0}, {1, 1}, true);  // no rigidbody: a static body of its own
    GameObject* mover = Circle("mover", {-3, 0}, 0.5f);
    Rb(mover)->SetVelocity({5, 0});

    // The mover touches when its centre reaches -1 (half the zone plus its radius): 2 units at
    // speed 5, or 0.4 s. At 0.6 s it is at 0, inside. It leaves at +1, after 0.8 s.
    StepSeconds(0.6f);
    EXPECT_EQ(Heard("zone enter mover"), 1);
    EXPECT_EQ(Heard("mover enter zone"), 1);
    EXPECT_EQ(Heard("zone exit mover"), 0);
    StepSeconds(1.0f);
    // Four lines are one enter and one exit per side; a repeat or a contact event would raise the
    // total.
    EXPECT_EQ(g_heard.size(), 4u) << ::testing::PrintToString(g_heard);
    EXPECT_EQ(Heard("zone exit mover"), 1);
    EXPECT_EQ(Heard("mover exit zone"), 1);
    EXPECT_GT(mover->transform()->Position().x, 1.5f) << "a trigger does not block";
    EXPECT_TRUE(g_collisions.empty());
    (void)zone;
}

TEST_F(Physics, PairsWhoseLayersDoNotCollideHearNothing) {
    struct Case {
        bool trigger;
        bool collide;
    };
    for (Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.trigger ? "trigger" : "contact") + (c.collide ? " collide" : " apart"));
        g_heard.clear();
        // Set before the circles exist, so their pair is filtered from the first step.
        physics.SetLayersCollide(1, 2, c.collide);
        GameObject* a = Circle("a", {-2, 0}, 0.5f, c.trigger, 1);
        GameObject* b = Circle("b", {2, 0}, 0.5f, false, 2);
        Rb(a)->SetVelocity({3, 0});
        Rb(b)->SetVelocity({-3, 0});
        // The edges are 3 apart and close at 6 units a second, so they meet at 0.5 s. If nothing
        // blocks, after 1 s a is at 1 and b at -1, which is what the check for passing through
        // looks at.
        StepSeconds(1.0f);
        const std::string begin = c.trigger ? "enter" : "begin";
        EXPECT_EQ(Heard("a " + begin + " b"), c.collide ? 1 : 0);
        EXPECT_EQ(Heard("b " + begin + " a"), c.collide ? 1 : 0);
        if (!c.collide) {
            EXPECT_GT(a->transform()->Position().x, b->transform()->Position().x) << "passed through";
        }
        Destroy(a);
        Destroy(b);
        // Destruction takes effect in this step. Without it the next case would find the old a and
        // b still in the world under the same names.
        Step();
    }
}

TEST_F(Physics, ContactNamesTheOtherSideOnceEvenWithTwoContactPoints) {
    // Face to face boxes touch at two points: still one begin and one end per side.
    GameObject* a = Box("a", {-2, 0}, {1, 1}, false, 0, true);
    GameObject* b = Box("b", {2, 0}, {1, 1}, false, 0, true);
    Rb(a)->SetVelocity({2, 0});
    Rb(b)->SetVelocity({-2, 0});
    // The faces are 3 apart and close at 4, so they touch after 0.75 s.
    StepSeconds(1.2f);
    ASSERT_EQ(Heard("a begin b"), 1);
    ASSERT_EQ(Heard("b begin a"), 1);
    ASSERT_EQ(g_collisions.size(), 2u);
    for (const Collision2D& c : g_collisions) {
        // In a Collision2D otherCollider is the listener's own collider and collider is the one it
        // met, so this tells whose event it is.
        const bool forA = c.otherCollider == Col(a);
        GameObject* other = forA ? b : a;
        EXPECT_EQ(c.collider, Col(other));
        EXPECT_EQ(c.gameObject, other);
        EXPECT_EQ(c.rigidbody, Rb(other));
        EXPECT_NEAR(c.point.x, 0, 0.05f);
        // The boxes touch along the whole face, from y = -0.5 to 0.5. A value near 0 is the middle
        // of the two contact points, not one of them.
        EXPECT_NEAR(c.point.y, 0, 0.05f);
        // Away from the other, and the other's velocity as seen from us.
        EXPECT_NEAR(c.normal.x, forA ? -1 : 1, 1e-4f);
        // The other's velocity minus one's own: for a that is -2 - 2 = -4, for b 2 + 2 = 4.
        EXPECT_NEAR(c.relativeVelocity.x, forA ? -4 : 4, 1e-3f);
    }
    EXPECT_LT(a->transform()->Position().x, b->transform()->Position().x) << "solid shapes block";

    Rb(a)->SetVelocity({-3, 0});
    Rb(b)->SetVelocity({3, 0});
    StepSeconds(0.5f);
    EXPECT_EQ(Heard("a end b"), 1);
    EXPECT_EQ(Heard("b end a"), 1);
    EXPECT_EQ(g_heard.size(), 4u) << ::testing::PrintToString(g_heard);
}

TEST_F(Physics, LeavingWhileInsideEndsThePairAtOnceForBothSides) {
    // Three ways to leave a pair without destroying the object. The first two act within the call;
    // removing a component waits for the end of the frame.
    enum class How { DeactivateObject, DisableCollider, RemoveCollider };
    for (How how : {How::DeactivateObject, How::DisableCollider, How::RemoveCollider}) {
        SCOPED_TRACE(static_cast<int>(how));
        g_heard.clear();
        GameObject* zone = Box("zone", {0, 0}, {2, 2}, true);
        GameObject* unit = Circle("unit", {0, 0}, 0.5f);
        // Gives the pair time to form. The test is about leaving, so it stops here if the enter
        // was not heard.
        Step(2);
        ASSERT_EQ(Heard("zone enter unit"), 1);

        if (how == How::DeactivateObject) unit->SetActive(false);
        if (how == How::DisableCollider) Col(unit)->SetEnabled(false);
        // A removed component goes at the end of the frame.
        if (how == How::RemoveCollider) {
            unit->RemoveComponent(Col(unit));
            EXPECT_EQ(Heard("zone exit unit"), 0);
            Step();
        }
        EXPECT_EQ(Heard("zone exit unit"), 1) << "delivered at once, while the leaver can still be named";
        EXPECT_EQ(Heard("unit exit zone"), 1) << "the leaving side hears it too";
        // Further steps must not report the same end again: the total stays at an enter and an
        // exit for each side.
        Step(3);
        EXPECT_EQ(g_heard.size(), 4u) << ::testing::PrintToString(g_heard);

        if (how == How::DeactivateObject) {
            unit->SetActive(true);
            Step(2);
            EXPECT_EQ(Heard("zone enter unit"), 2) << "back in: a fresh enter";
        }
        // The next case reuses the names, so both objects must be gone first. Lines heard during
        // this step are dropped by the clear at the top of the loop.
        Destroy(zone);
        Destroy(unit);
        Step();
    }
}

TEST_F(Physics, DestroyingWhileTouchingTellsOnlyTheSurvivor) {
    GameObject* zone = Box("zone", {0, 0}, {2, 2}, true);
    GameObject* doomed = Circle("doomed", {0, 0}, 0.5f);
    // The circles are 0.8 apart and their radii add up to 1, so doomed touches solid while both
    // also stand in the zone. One destruction therefore ends a trigger pair and a contact pair.
    GameObject* solid = Circle("solid", {0.8f, 0}, 0.5f);
    Step(2);
    ASSERT_EQ(Heard("doomed begin solid"), 1);

    Destroy(doomed);
    EXPECT_EQ(Heard("zone exit doomed"), 0) << "destruction waits for the end of the frame";
    Step();
    EXPECT_EQ(Heard("zone exit doomed"), 1);
    EXPECT_EQ(Heard("solid end doomed"), 1);
    // The side being destroyed is told nothing, unlike one that is deactivated or disabled, which
    // hears its own exit.
    EXPECT_EQ(Heard("doomed exit zone"), 0);
    EXPECT_EQ(Heard("doomed end solid"), 0);
    StepSeconds(0.5f);
    EXPECT_EQ(Heard("zone exit doomed"), 1);

    // Both sides of a pair going in the same frame: nobody is left to tell, nothing breaks.
    Destroy(zone);
    Destroy(solid);
    Step(2);
    // Zero also shows that the zone's own static body went with its collider.
    EXPECT_EQ(physics.BodyCount(), 0);
}

TEST_F(Physics, HooksMayDestroyWhatTheyTouch) {
    GameObject* trap = Box("trap", {0, 0}, {1, 1}, true);
    // The trap now has two components hearing the same enter: Listener records it and this one
    // destroys the visitor.
    trap->AddComponent<DestroyOnEnter>();
    // Centres at 0, 0.1 and 0.2 lie well inside the trap, so all three enter together and are
    // destroyed while events are still being handed out.
    for (int i = 0; i < 3; ++i) Circle("victim" + std::to_string(i), {0.1f * static_cast<float>(i), 0}, 0.3f);
    Step(3);
    EXPECT_EQ(Heard("trap enter victim0"), 1);
    EXPECT_EQ(Heard("trap exit victim0"), 1);
    EXPECT_EQ(scene().Find("victim2"), nullptr);
    // What remains is the trap's static body.
    EXPECT_EQ(physics.BodyCount(), 1);
}

TEST_F(Physics, ChildSensorRidesTheParentBodyAndReportsToIt) {
    GameObject* unit = Circle("unit", {0, 0}, 0.4f);
    // Has no Rigidbody2D and no Listener of its own: its collider attaches to the parent's
    // rigidbody, and what it senses is heard through unit.
    GameObject* sight = Make("sight", unit->transform());
    sight->AddComponent<CircleCollider2D>(3.f)->SetIsTrigger(true);
    Circle("enemy", {2, 0}, 0.4f);
    ASSERT_EQ(Col(sight)->attachedRigidbody(), Rb(unit));
    // One body each for unit and enemy; the sensor adds none.
    EXPECT_EQ(physics.BodyCount(), 2);

    Step(2);
    EXPECT_EQ(Heard("unit enter enemy"), 1) << "the rigidbody's object hears its child's sensor";
    // The other side is told the collider's own object, sight, and not the object that holds the
    // rigidbody.
    EXPECT_EQ(Heard("enemy enter sight"), 1);
    EXPECT_EQ(Heard("unit begin enemy"), 0) << "the solid circles are apart";

    Rb(unit)->SetVelocity({-10, 0});
    // Half a second at 10 units a second takes the unit to about -5. The enemy is then 7 away,
    // beyond the sensor's 3 plus the enemy's radius of 0.4.
    StepSeconds(0.5f);
    EXPECT_LT(sight->transform()->Position().x, -3.f) << "the sensor moves with its parent";
    EXPECT_EQ(Heard("unit exit enemy"), 1);
}

TEST_F(Physics, QueryTriggersHearWhatFixtureTriggersHearAtTheirRefresh) {
    // A query trigger looks for overlaps only every this many steps. Stepping a whole period is
    // sure to include one refresh, wherever in the cycle the test stands.
    constexpr int Period = PhysicsSystem::QueryTriggerPeriod;
    physics.SetLayersCollide(5, 0, false);  // the sight's layer sees layer 2 only
    physics.SetLayersCollide(5, 5, false);
    physics.SetLayersCollide(5, 2, true);
    GameObject* unit = Circle("unit", {0, 0}, 0.4f);
    GameObject* sight = Make("sight", unit->transform());
    sight->layer = 5;
    auto* trigger = sight->AddComponent<CircleCollider2D>(3.f);
    trigger->SetIsTrigger(true);
    trigger->SetQueryTrigger(true);
    GameObject* enemy = Circle("enemy", {2, 0}, 0.4f, false, 2);
    // Well within the sight's radius of 3, so only the layer can explain why it is not heard.
    Circle("friend", {1, 0}, 0.4f, false, 0);
    Box("post", {0, 2}, {0.5f, 0.5f}, false, 2);  // static: the sight's body is dynamic, so it counts
    // Gives the enemy a sight of its own that overlaps the first one, to show that two query
    // triggers do not report each other.
    GameObject* other = Make("other sight", enemy->transform());
    other->layer = 5;
    other->AddComponent<CircleCollider2D>(3.f)->SetIsTrigger(true);
    other->GetComponent<CircleCollider2D>()->SetQueryTrigger(true);
    EXPECT_EQ(physics.QueryTriggerCount(), 2);
    // The four are unit, enemy, friend and post; the two sights add nothing to the Box2D world.
    EXPECT_EQ(physics.BodyCount(), 4) << "no fixture, no body of its own";

    Step();
    EXPECT_EQ(Heard("unit enter enemy"), 1) << "a new trigger looks right after its first step";
    EXPECT_EQ(Heard("enemy enter sight"), 1) << "both sides hear it";
    EXPECT_EQ(Heard("unit enter post"), 1);
    EXPECT_EQ(Heard("unit enter friend"), 0) << "layers decide, as for fixtures";
    EXPECT_EQ(Heard("unit enter other sight"), 0) << "query triggers do not see one another";
    // The point is 2.8 from the unit, inside the sight's radius, and above the top of the post at
    // 2.25, so an answer could only be the sight.
    EXPECT_EQ(physics.OverlapPoint({0, 2.8f}), nullptr) << "queries do not see it";

    // Out of reach and back: found at the refresh, some steps later.
    enemy->transform()->SetPosition({20, 0, 0});
    Step(Period);
    EXPECT_EQ(Heard("unit exit enemy"), 1);
    EXPECT_EQ(Heard("enemy exit sight"), 1);
    enemy->transform()->SetPosition({2, 0, 0});
    Step(Period);
    EXPECT_EQ(Heard("unit enter enemy"), 2);

    // Switched off or gone: at once, as a fixture's end.
    Col(enemy)->SetEnabled(false);
    // No step in between: a collider that is disabled ends its pairs within the call and does not
    // wait for the refresh.
    EXPECT_EQ(Heard("unit exit enemy"), 2);
    EXPECT_EQ(Heard("enemy exit sight"), 2);
    Col(enemy)->SetEnabled(true);
    Step(Period);
    EXPECT_EQ(Heard("unit enter enemy"), 3);
    // The trigger itself going ends every pair it holds, so enemy and post both count an exit.
    trigger->SetEnabled(false);
    EXPECT_EQ(Heard("unit exit enemy"), 3);
    EXPECT_EQ(Heard("unit exit post"), 1);
    trigger->SetEnabled(true);
    // One step is enough: a trigger that is switched on again looks after its first step, as a new
    // one does, and does not wait for the period.
    Step();
    EXPECT_EQ(Heard("unit enter enemy"), 4);
    Destroy(enemy);
    Step();
    EXPECT_EQ(Heard("unit exit enemy"), 4) << "the survivor hears it";
    // The three are from moving away, disabling the enemy's collider and disabling the trigger.
    // Destruction adds none for the side that goes.
    EXPECT_EQ(Heard("enemy exit sight"), 3) << "the destroyed side does not";
    // The enemy's own sight is its child and went with it, leaving the unit's.
    EXPECT_EQ(physics.QueryTriggerCount(), 1);
}

TEST_F(Physics, ColliderAddedBeforeItsRigidbodyMovesOntoIt) {
    GameObject* o = Make("late");
    o->AddComponent<CircleCollider2D>(0.5f);
    // Without a rigidbody the collider still has a fixture, on a static body that belongs to no
    // component; hence the null.
    EXPECT_EQ(Col(o)->attachedRigidbody(), nullptr);
    auto* rb = o->AddComponent<Rigidbody2D>();
    EXPECT_EQ(Col(o)->attachedRigidbody(), rb);
    EXPECT_EQ(physics.BodyCount(), 1) << "the static stand-in went away";

    rb->SetEnabled(false);
    EXPECT_EQ(Col(o)->attachedRigidbody(), nullptr);
    EXPECT_TRUE(Col(o)->HasFixture()) << "back on a static body of its own";
    rb->SetEnabled(true);
    EXPECT_EQ(Col(o)->attachedRigidbody(), rb);
    // On reactivation the collider comes first and waits for the rigidbody behind it.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(Col(o)->attachedRigidbody(), rb);
    EXPECT_EQ(physics.BodyCount(), 1);
    o->RemoveComponent(rb);
    // The removal takes effect at the end of this frame. The collider then falls back to a static
    // body, so the count stays at 1.
    Step();
    EXPECT_TRUE(Col(o)->HasFixture());
    EXPECT_EQ(physics.BodyCount(), 1);
}

// ---------------------------------------------------------------------------------------------------
// Bodies follow transforms and back

TEST_F(Physics, BodiesAndTransformsStayInStep) {
    GameObject* unit = Circle("unit", {0, 0}, 0.5f);
    unit->transform()->localPosition.z = 7;
    Rb(unit)->SetVelocity({2, 0});
    Step(30);
    // 30 steps at 2 units a second give 1 unit, so a step is 1/60 s.
    EXPECT_NEAR(unit->transform()->Position().x, 1.f, 1e-3f);
    EXPECT_EQ(unit->transform()->Position().z, 7) << "z is the game's";

    unit->transform()->SetPosition({10, 10, 7});  // moved by code: the body follows
    Step();
    // The body takes the new position first and then moves for one step at its old velocity: 10 +
    // 2/60. Setting a transform does not stop the body.
    EXPECT_NEAR(Rb(unit)->position().x, 10 + 2.f / 60, 1e-3f);
    EXPECT_EQ(physics.OverlapPoint({10, 10}), Col(unit));

    GameObject* wall = Box("wall", {0, 0}, {1, 1});  // static stand-in body
    wall->transform()->SetPosition({-5, 0, 0});
    wall->transform()->SetEulerAngles({0, 0, 45});
    Step();
    // The corner of a unit box turned by 45 degrees reaches 0.707, its unturned side 0.5. The
    // probe at 0.65 hits only if the rotation got to the body.
    EXPECT_EQ(physics.OverlapPoint({-5, 0.65f}), Col(wall)) << "the rotated corner reaches up";
    EXPECT_EQ(physics.OverlapPoint({0, 0}), nullptr);

    // Velocity is cleared first, so a drift in the ten steps after the move could come only from
    // the move itself.
    Rb(unit)->SetVelocity({0, 0});
    Rb(unit)->MovePosition({12, 10});
    Step();
    EXPECT_NEAR(unit->transform()->Position().x, 12, 1e-3f);
    Step(10);
    EXPECT_NEAR(unit->transform()->Position().x, 12, 1e-3f) << "a move leaves no velocity behind";
}

TEST_F(Physics, SizesFollowScaleAndSettersWithoutEndingPairs) {
    GameObject* zone = Box("zone", {0, 0}, {1, 1}, true);
    // The circle's left edge is at 0.9 - 0.5 = 0.4, just inside the zone's edge at 0.5.
    GameObject* unit = Circle("unit", {0.9f, 0}, 0.5f);
    Step(2);
    ASSERT_EQ(Heard("zone enter unit"), 1);

    auto* circle = unit->GetComponent<CircleCollider2D>();
    circle->SetRadius(1.0f);  // grows in place: the pair stays
    // The radius of 1 now reaches 1.9. Replacing the shape by removing and adding it would show up
    // as an exit here.
    Step(2);
    EXPECT_EQ(Heard("zone exit unit"), 0);
    EXPECT_EQ(physics.OverlapPoint({1.8f, 0}), circle);

    // The sign is dropped and the larger factor wins, since a circle cannot be stretched: 2 * 1
    // gives a reach of 2.9, and 2.8 is inside.
    unit->transform()->localScale = {-2, 0.5f, 1};  // larger of |x| and |y|
    Step();
    EXPECT_EQ(physics.OverlapPoint({2.8f, 0}), circle);
    // Still scaled by 2, so the radius in the world is 0.1 and the left edge moves to 0.8, outside
    // the zone. Now the pair does end.
    circle->SetRadius(0.05f);
    Step(2);
    EXPECT_EQ(Heard("zone exit unit"), 1);
    EXPECT_EQ(physics.OverlapPoint({1.8f, 0}), nullptr);

    circle->SetRadius(-1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "radius"), 1);
    // A negative radius is logged and refused, and the last good one stays. The getter gives the
    // value as set, without the scale.
    EXPECT_FLOAT_EQ(circle->radius(), 0.05f);
    (void)zone;
}

// ---------------------------------------------------------------------------------------------------
// Queries

TEST_F(Physics, OverlapPointPicksByMaskThenNearestTheCamera) {
    GameObject* low = Circle("low", {0, 0}, 1, false, 1, false);
    GameObject* high = Box("high", {0, 0}, {1, 1}, true, 2);
    // No step follows: the query reads z from the transform at the time of the call. Box2D itself
    // has no depth.
    high->transform()->localPosition.z = -1;
    const std::uint32_t one = 1u << 1, two = 1u << 2;
    EXPECT_EQ(physics.OverlapPoint({0, 0}), Col(high)) << "smaller z is nearer the camera";
    EXPECT_EQ(physics.OverlapPoint({0, 0}, one), Col(low));
    EXPECT_EQ(physics.OverlapPoint({0, 0}, two), Col(high));
    // 0.8 is outside the box, whose half width is 0.5, but inside the circle of radius 1; the next
    // line finds that one once the mask allows it.
    EXPECT_EQ(physics.OverlapPoint({0.8f, 0}, two), nullptr);
    EXPECT_EQ(physics.OverlapPoint({0.8f, 0}), Col(low));
    EXPECT_EQ(physics.OverlapPoint({0, 0}, 0), nullptr);
    // The higher object is the trigger, so leaving triggers out uncovers the solid circle beneath
    // it.
    physics.queriesHitTriggers = false;
    EXPECT_EQ(physics.OverlapPoint({0, 0}), Col(low));
    physics.queriesHitTriggers = true;
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, two), Col(high)) << "the static helpers reach the same world";
}

TEST_F(Physics, OverlapCircleTestsTheShapesNotTheirBoxes) {
    GameObject* box = Box("box", {0.5f, 0.5f}, {1, 1});
    GameObject* ball = Circle("ball", {3, 3}, 0.5f, true, 1);
    // Starts with two nulls to show that the call replaces what the list held. A leftover null
    // would be dereferenced in the loop below.
    std::vector<Collider2D*> found{nullptr, nullptr};
    struct Case {
        Vector2 centre;
        float radius;
        std::uint32_t mask;
        std::vector<GameObject*> expect;
    };
    const std::vector<Case> cases = {
        {{1.5f, 1.5f}, 0.6f, AllLayers, {}},  // boxes overlap, corner is 0.707 away
        {{1.5f, 1.5f}, 0.75f, AllLayers, {box}},
        {{2.0f, 2.0f}, 0.7f, AllLayers, {}},      // in the diagonal gap: every box overlaps, no shape does
        {{2.4f, 2.4f}, 0.5f, AllLayers, {ball}},  // a trigger counts
        {{2.4f, 2.4f}, 0.5f, 1u << 0, {}},
        {{2, 2}, 2.0f, AllLayers, {box, ball}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.centre.x << "," << c.centre.y << " r" << c.radius);
        EXPECT_EQ(physics.OverlapCircle(c.centre, c.radius, c.mask, found),
                  static_cast<int>(c.expect.size()));
        std::vector<GameObject*> got;
        for (Collider2D* col : found) got.push_back(col->gameObject());
        // The query's order is not part of the check, so both lists are sorted by address before
        // comparing.
        std::sort(got.begin(), got.end());
        std::vector<GameObject*> want = c.expect;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST_F(Physics, RaycastFindsTheClosestAllowedHit) {
    GameObject* masked = Circle("masked", {2, 0}, 0.5f, false, 2, false);
    GameObject* near = Circle("near", {4, 0}, 0.5f, false, 1, false);
    Circle("far", {6, 0}, 0.5f, false, 1, false);
    GameObject* ghost = Circle("ghost", {3, 0}, 0.2f, true, 1, false);

    // The direction has length 2, but the distance comes out as 1.5, the near edge of a circle at
    // 2 with radius 0.5. The direction is thus normalised and distances are in world units.
    RaycastHit2D hit = physics.Raycast({0, 0}, {2, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, Col(masked));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);

    hit = physics.Raycast({0, 0}, {1, 0}, 100, 1u << 1);
    // The mask hides the circle on layer 2, so the ray passes it and meets ghost at 2.8, ahead of
    // near at 3.5.
    EXPECT_EQ(hit.collider, Col(ghost)) << "triggers count by default";
    physics.queriesHitTriggers = false;
    hit = physics.Raycast({0, 0}, {1, 0}, 100, 1u << 1);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, Col(near));
    EXPECT_NEAR(hit.point.x, 3.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);

    // The near edge is at 3.5, a little past the limit of 3.4.
    EXPECT_FALSE(physics.Raycast({0, 0}, {1, 0}, 3.4f, 1u << 1)) << "out of reach";
    EXPECT_FALSE(physics.Raycast({0, 0}, {0, 1}));
    // A direction of zero length is answered with no hit.
    EXPECT_FALSE(physics.Raycast({0, 0}, {0, 0}));
}

TEST_F(Physics, PooledDeactivationTakesTheBodyOutOfTheWorld) {
    GameObject* unit = Circle("unit", {1, 1}, 0.5f);
    Rb(unit)->SetVelocity({0, 1});
    ASSERT_EQ(physics.OverlapPoint({1, 1}), Col(unit));
    unit->SetActive(false);
    EXPECT_EQ(physics.OverlapPoint({1, 1}), nullptr);
    EXPECT_EQ(physics.BodyCount(), 0);
    Step(5);
    // The velocity of (0, 1) was still set, but without a body in the world nothing moves the
    // transform during these steps.
    EXPECT_EQ(unit->transform()->Position(), Vector3(1, 1, 0));

    unit->transform()->SetPosition({-4, 0, 0});  // the pool hands it out somewhere else
    unit->SetActive(true);
    // Found without a step: activation puts the body at the transform's current position, not
    // where it was when it left.
    EXPECT_EQ(physics.OverlapPoint({-4, 0}), Col(unit));
    EXPECT_EQ(physics.BodyCount(), 1);
    EXPECT_EQ(Rb(unit)->velocity(), Vector2(0, 1)) << "settings survive the trip";

    // A copy of a template gets a body of its own.
    GameObject* copy = scene().Instantiate(unit, Vector3(5, 5, 0), Quaternion(1, 0, 0, 0));
    EXPECT_EQ(physics.OverlapPoint({5, 5}), Col(copy));
    EXPECT_EQ(physics.BodyCount(), 2);
}

// ---------------------------------------------------------------------------------------------------
// Layers

class PhysicsLayers : public Physics {
protected:
    std::string Write(const std::string& text) {
        // The process id keeps test processes that run at the same time off one another's file.
        // Calls within a test reuse the path and overwrite it.
        const std::string path =
            ::testing::TempDir() + "physics_layers_" + std::to_string(::getpid()) + ".json";
        std::ofstream(path, std::ios::binary) << text;
        _written = path;
        return path;
    }
    // Removes the file also after a failed assertion, since the fixture is destroyed either way.
    // Tests that never called Write have nothing to remove.
    ~PhysicsLayers() override {
        if (!_written.empty()) std::filesystem::remove(_written);
    }
    std::string _written;
};

TEST_F(PhysicsLayers, ShippedMatrixKeepsTeamsApartAndSensorsNarrow) {
    ASSERT_TRUE(physics.LoadLayers(testing_support::ContentDir() + "/physics.json"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
    EXPECT_EQ(physics.LayerFromName("Default"), 0);
    // An unknown name gives -1 and, on the line for layer 31, an unnamed layer gives an empty
    // string; neither counts as an error.
    EXPECT_EQ(physics.LayerFromName("Nope"), -1);
    EXPECT_EQ(physics.LayerName(physics.LayerFromName("GridCells")), "GridCells");
    EXPECT_EQ(physics.LayerName(31), "");
    struct Pair {
        const char* a;
        const char* b;
        bool collide;
    };
    for (Pair p : {Pair{"Troops", "Zombies", true},
                   Pair{"Troops", "Troops", false},
                   Pair{"Zombies", "Zombies", false},
                   Pair{"Troops", "EnemyCastle", true},
                   Pair{"Troops", "PlayerCastle", false},
                   Pair{"Zombies", "PlayerCastle", true},
                   Pair{"TroopSensors", "Troops", false},
                   Pair{"TroopSensors", "Zombies", true},
                   Pair{"TroopSensors", "EnemyCastle", false},
                   Pair{"TroopSensors", "TroopSensors", false},
                   Pair{"TroopSensors", "ZombieSensors", false},
                   Pair{"ZombieSensors", "Zombies", false},
                   Pair{"ZombieSensors", "Troops", true},
                   Pair{"ZombieSensors", "PlayerCastle", false},
                   Pair{"ZombieSensors", "ZombieSensors", false},
                   Pair{"Projectiles", "Zombies", true},
                   Pair{"Projectiles", "EnemyCastle", true},
                   Pair{"Projectiles", "Projectiles", false},
                   Pair{"Projectiles", "TroopSensors", false},
                   Pair{"ZombieProjectiles", "Troops", true},
                   Pair{"ZombieProjectiles", "PlayerCastle", true},
                   Pair{"ZombieProjectiles", "Zombies", false},
                   Pair{"ZombieProjectiles", "EnemyCastle", false},
                   Pair{"ZombieProjectiles", "Projectiles", false},
                   Pair{"ZombieProjectiles", "PlayerArea", false},
                   Pair{"PlayerArea", "Zombies", true},
                   Pair{"PlayerArea", "Troops", false},
                   Pair{"Gates", "Troops", true},
                   Pair{"Gates", "Zombies", false},
                   Pair{"GridCells", "Troops", false},
                   Pair{"GridCells", "GridCells", false},
                   Pair{"UI", "Default", false}}) {
        SCOPED_TRACE(std::string(p.a) + "/" + p.b);
        const int a = physics.LayerFromName(p.a), b = physics.LayerFromName(p.b);
        // A misspelt or missing name gives -1, so the test stops before using it as a layer.
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        EXPECT_EQ(physics.LayersCollide(a, b), p.collide);
        // Asked both ways round, because the matrix must be symmetric whichever layer the file
        // lists the pair under.
        EXPECT_EQ(physics.LayersCollide(b, a), p.collide);
    }
    EXPECT_EQ(physics.MaskOf({"Troops", "Zombies"}),
              (1u << physics.LayerFromName("Troops")) | (1u << physics.LayerFromName("Zombies")));
    EXPECT_EQ(Physics2D::MaskOf({"Troops"}), 1u << physics.LayerFromName("Troops"));
    // An unknown name adds no bit and logs one error that quotes it; the other names still count.
    EXPECT_EQ(physics.MaskOf({"Troops", "Tropps"}), 1u << physics.LayerFromName("Troops"));
    EXPECT_EQ(Log::Count(LogLevel::Error, "\"Tropps\""), 1);
}

TEST_F(PhysicsLayers, BrokenFileSaysWhereAndKeepsTheDefaults) {
    struct Case {
        const char* text;
        const char* where;
    };
    // The second part is the path inside the JSON where reading stopped, with list positions
    // counted from 0: in ["B", "C"] the unknown "C" is collisions.A[1].
    const Case cases[] = {
        {"{ \"layers\": [\"Default\", ", "invalid JSON"},
        {"[]", "expected an object, got an array"},
        {"{ \"collisions\": {} }", "layers: missing"},
        {"{ \"layers\": [\"Default\", 3], \"collisions\": {} }", "layers[1]: expected a layer name, got 3"},
        {"{ \"layers\": [\"A\", \"A\"], \"collisions\": {} }", "layers[1]: \"A\" is named twice"},
        {"{ \"layers\": [\"A\"] }", "collisions: missing"},
        {"{ \"layers\": [\"A\", \"B\"], \"collisions\": { \"A\": [\"B\", \"C\"] } }",
         "collisions.A[1]: unknown layer \"C\""},
        {"{ \"layers\": [\"A\"], \"collisions\": { \"Z\": [] } }", "collisions.Z: unknown layer \"Z\""},
        {"{ \"layers\": [\"A\"], \"collisions\": { \"A\": \"A\" } }", "collisions.A: expected an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Log::Clear();
        const std::string path = Write(c.text);
        EXPECT_FALSE(physics.LoadLayers(path));
        ASSERT_EQ(Log::Count(LogLevel::Error), 1);
        EXPECT_EQ(Log::Count(LogLevel::Error, path + ": " + c.where), 1) << Log::Lines().back().text;
        // Loading is all or nothing. Several cases name a layer "A" correctly before they go
        // wrong, yet it must not appear, and the default name and open matrix stay in force.
        EXPECT_EQ(physics.LayerName(0), "Default");
        EXPECT_EQ(physics.LayerFromName("A"), -1);
        EXPECT_TRUE(physics.LayersCollide(3, 17));
    }
    Log::Clear();
    EXPECT_FALSE(physics.LoadLayers("/nonexistent/physics.json"));
    EXPECT_EQ(Log::Count(LogLevel::Error, "/nonexistent/physics.json: cannot read"), 1);
}

TEST_F(PhysicsLayers, HighLayersAndRunTimeLayerChangesFilterPairs) {
    // Layers above 15 do not fit Box2D's own filter bits; the matrix still decides.
    physics.SetLayersCollide(20, 20, false);
    physics.SetLayersCollide(20, 30, true);
    GameObject* zone = Box("zone", {0, 0}, {2, 2}, true, 20);
    GameObject* unit = Circle("unit", {0, 0}, 0.5f, false, 30);
    // 20 and 30 were set to collide, so the pair starts out touching.
    Step(2);
    EXPECT_EQ(Heard("zone enter unit"), 1);

    // Writing the field alone does not reach the fixture; RefreshFilter passes it on. 20 does not
    // collide with 20, so the running pair ends.
    unit->layer = 20;
    Col(unit)->RefreshFilter();
    Step(2);
    EXPECT_EQ(Heard("zone exit unit"), 1);
    // The unit was the only object on layer 30, so a query for that layer must now come back
    // empty.
    EXPECT_EQ(physics.OverlapPoint({0, 0}, 1u << 30), nullptr);
    EXPECT_EQ(physics.OverlapPoint({0.3f, 0.3f}, 1u << 20), Col(unit));

    // Masks hold 32 bits, so layers run from 0 to 31. 40 is reported as an error when the filter
    // is refreshed.
    unit->layer = 40;
    Col(unit)->RefreshFilter();
    EXPECT_EQ(Log::Count(LogLevel::Error, "layer 40"), 1);
    (void)zone;
}

}  // namespace
