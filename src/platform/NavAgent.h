#pragma once
// Navigation on the open field: no obstacles, so an agent heads straight for its destination. With a
// Rigidbody2D on its object it drives the body's velocity (collisions still push it about); without
// one it moves its transform. Agents run in the fixed step before physics (see PhysicsSystem).
// NavSystem lives here with NavAgent: it is the agents' registry and steps only them.
#include <vector>

#include "platform/Component.h"
#include "platform/Fresh.h"
#include "platform/Ref.h"
#include "platform/System.h"
#include "platform/Vector.h"

namespace platform {

class NavSystem;
class Rigidbody2D;

// An agent's place in the NavSystem; a copy is not registered.
struct NavAgentLink {
    NavSystem* _system = nullptr;
    int _index = -1;
};

class NavAgent final : public Component, protected Fresh<NavAgentLink> {
    PLATFORM_COMPONENT(NavAgent)
public:
    NavAgent() = default;
    ~NavAgent() override;

    float speed = 3.5f;
    float acceleration = 0;  // units/s²; 0 changes velocity at once (and brakes at once)
    float stoppingDistance = 0.05f;
    bool updateRotation = false;  // face the way it moves (about z)
    // Holds the agent still (velocity zero each step) but keeps its destination.
    bool isStopped = false;

    void SetDestination(Vector2 destination);
    void SetDestination(Vector3 destination) { SetDestination(Vector2(destination)); }
    Vector2 destination() const { return _destination; }
    // From SetDestination until ResetPath; arriving does not clear it.
    bool hasPath() const { return _hasPath; }
    void ResetPath() { _hasPath = false; }
    // Straight-line distance to the destination; 0 without a path.
    float remainingDistance() const;
    // What the agent drove this step; zero when stopped, disabled or arrived.
    Vector2 velocity() const { return _velocity; }
    // Jumps there now (z kept); the destination stays.
    void Warp(Vector2 position);
    void Warp(Vector3 position) { Warp(Vector2(position)); }

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    void Step(float dt);

    Vector2 _destination{0, 0};
    bool _hasPath = false;
    Vector2 _velocity{0, 0};
    Ref<Rigidbody2D> _rigidbody;
};

class NavSystem final : public System {
public:
    static constexpr int Order = -20;  // before PhysicsSystem::Order

    NavSystem();
    ~NavSystem() override;
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;

    static NavSystem* Current();
    void OnFixedStep(float dt) override;
    int AgentCount() const { return static_cast<int>(_agents.size()); }

private:
    friend class NavAgent;
    void Register(NavAgent* agent);
    void Unregister(NavAgent* agent);

    std::vector<NavAgent*> _agents;
};

}  // namespace platform
