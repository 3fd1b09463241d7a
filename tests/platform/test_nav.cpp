/*
 * Runs NavAgent in a small world where a physics system and a navigation system advance together,
 * and checks arrival, stopping, warping and turning. Each test builds an agent, gives it a
 * destination, lets simulated time pass and then looks at its transform, its reported velocity
 * and, where it has one, its body. The waiting times follow from speed and distance, so changing
 * either may call for a longer wait.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Collider2D.h"
#include "platform/NavAgent.h"
#include "platform/Physics.h"
#include "platform/Rigidbody2D.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

class Nav : public TestWorld {
protected:
    Nav() {
        engine.AddSystem(&physics);
        engine.AddSystem(&nav);
    }

    // Starts the agent at z = 2, so that a test can tell whether movement in the plane leaves z
    // alone. The body and collider go on before the agent.
    NavAgent* Agent(Vector2 at, bool withBody, float speed = 4) {
        GameObject* o = Make("agent");
        o->transform()->SetPosition({at, 2});
        if (withBody) {
            o->AddComponent<Rigidbody2D>();
            o->AddComponent<CircleCollider2D>(0.3f);
        }
        auto* a = o->AddComponent<NavAgent>();
        a->speed = speed;
        return a;
    }
    static Vector2 Where(const NavAgent* a) { return Vector2(a->transform()->Position()); }

    PhysicsSystem physics;
    NavSystem nav;
};

TEST_F(Nav, ReachesItsDestinationAndStaysThere) {
    struct Case {
        bool withBody;
        float acceleration;
    };
    for (Case c : {Case{true, 0}, Case{false, 0}, Case{true, 8}, Case{false, 8}}) {
        SCOPED_TRACE(std::string(c.withBody ? "body" : "transform") + " accel " +
                     std::to_string(c.acceleration));
        NavAgent* a = Agent({0, 0}, c.withBody);
        a->acceleration = c.acceleration;
        // Distance is planar: from (0, 0) to (3, 4) is 5. With z counted, from 2 to 9, it would be
        // about 8.6.
        a->SetDestination(Vector3(3, 4, 9));
        EXPECT_TRUE(a->hasPath());
        EXPECT_FLOAT_EQ(a->remainingDistance(), 5);

        StepSeconds(0.5f);
        EXPECT_GT(glm::length(a->velocity()), 0.5f);
        EXPECT_LE(glm::length(a->velocity()), 4.0001f);
        // Five units at speed 4 take 1.25 s, and acceleration 8 needs 0.5 s to reach that speed,
        // so 3 s in all is ample.
        StepSeconds(2.5f);
        EXPECT_LE(a->remainingDistance(), a->stoppingDistance);
        EXPECT_EQ(a->velocity(), Vector2(0));
        const Vector2 arrived = Where(a);
        StepSeconds(1);
        EXPECT_EQ(Where(a), arrived);
        EXPECT_TRUE(a->hasPath()) << "arriving keeps the path";
        EXPECT_EQ(a->transform()->Position().z, 2);
        if (c.withBody) {
            EXPECT_EQ(a->GetComponent<Rigidbody2D>()->velocity(), Vector2(0));
        }
        Destroy(a->gameObject());
        Step();
    }
}

TEST_F(Nav, StoppingTheAgentHoldsItWhereItIs) {
    enum class How { Disable, Deactivate, IsStopped };
    for (How how : {How::Disable, How::Deactivate, How::IsStopped}) {
        SCOPED_TRACE(static_cast<int>(how));
        NavAgent* a = Agent({0, 0}, true);
        a->SetDestination(Vector2(10, 0));
        StepSeconds(0.5f);
        auto* rb = a->GetComponent<Rigidbody2D>();
        ASSERT_GT(rb->velocity().x, 3.9f);

        if (how == How::Disable) a->SetEnabled(false);
        if (how == How::Deactivate) a->gameObject()->SetActive(false);
        if (how == How::IsStopped) a->isStopped = true;
        // isStopped is set as a field and shows its effect after the next step; the other two zero
        // the body's velocity within the call.
        if (how != How::IsStopped) {
            EXPECT_EQ(rb->velocity(), Vector2(0)) << "at once";
        }
        Step();
        const Vector2 held = Where(a);
        StepSeconds(1);
        EXPECT_EQ(Where(a), held);
        EXPECT_EQ(a->velocity(), Vector2(0));

        if (how == How::Disable) a->SetEnabled(true);
        if (how == How::Deactivate) a->gameObject()->SetActive(true);
        if (how == How::IsStopped) a->isStopped = false;
        // About 2 of the 10 units are done; the other 8 take 2 s at speed 4.
        StepSeconds(3);
        EXPECT_NEAR(Where(a).x, 10, a->stoppingDistance) << "resumes towards the same destination";
        Destroy(a->gameObject());
        Step();
    }
}

TEST_F(Nav, WarpJumpsAndTheBodyFollows) {
    NavAgent* a = Agent({0, 0}, true);
    // Sent to where it already stands, so the warp is what creates a distance to walk: about 7.07
    // units back, or 1.8 s at speed 4.
    a->SetDestination(Vector2(0, 0));
    a->Warp(Vector2(5, 5));
    Step();
    EXPECT_EQ(physics.OverlapPoint({5, 5}), a->GetComponent<Collider2D>());
    StepSeconds(2);
    EXPECT_LE(a->remainingDistance(), a->stoppingDistance) << "and walks back to where it was sent";
}

TEST_F(Nav, FacesTheWayItMovesOnlyWhenAsked) {
    NavAgent* a = Agent({0, 0}, false);
    a->SetDestination(Vector2(0, 10));
    Step(5);
    EXPECT_NEAR(a->transform()->EulerAngles().z, 0, 1e-3f) << "the game faces units itself";
    a->updateRotation = true;
    Step();
    // Travel is along +y, so 90 means that an unrotated unit faces +x.
    EXPECT_NEAR(a->transform()->EulerAngles().z, 90, 1e-3f);
}

}  // namespace
