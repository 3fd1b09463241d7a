/*
 * Moves agents in a straight line toward their destinations. An enabled agent registers with the
 * engine's NavSystem, whose fixed step calls Step on it: Step picks a desired velocity, limits the
 * change by acceleration, then hands the result to the rigidbody or moves the transform itself.
 * Agent and system hold raw pointers to each other, so whichever goes first must break the link.
 */
#include "platform/NavAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody2D.h"
#include "platform/SlotList.h"

namespace platform {

NavAgent::~NavAgent() {
    if (_system) _system->Unregister(this);
}

void NavAgent::SetDestination(Vector2 destination) {
    // A NaN or infinite target is ignored, leaving the previous destination and path as they were.
    if (!std::isfinite(destination.x) || !std::isfinite(destination.y)) return;
    _destination = destination;
    _hasPath = true;
}

float NavAgent::remainingDistance() const {
    const Transform* t = transform();
    return _hasPath && t ? glm::length(_destination - Vector2(t->Position())) : 0.f;
}

void NavAgent::Warp(Vector2 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    // The physics step teleports the body to the moved transform.
    if (Transform* t = transform()) t->SetPosition({position, t->Position().z});
}

void NavAgent::OnEnable() {
    _rigidbody = GetComponent<Rigidbody2D>();
    _system = NavSystem::Current();
    if (_system) _system->Register(this);
}

void NavAgent::OnStart() {
    // A rigidbody added after us in the same frame.
    if (!_rigidbody) _rigidbody = GetComponent<Rigidbody2D>();
}

void NavAgent::OnDisable() {
    _velocity = Vector2(0);
    if (Rigidbody2D* rb = _rigidbody.get()) rb->SetVelocity(Vector2(0));
    if (_system) _system->Unregister(this);
    // With the link cleared, the destructor does not unregister a second time.
    _system = nullptr;
}

void NavAgent::Step(float dt) {
    Transform* t = transform();
    const Vector3 here = t->Position();
    Vector2 desired(0);
    if (_hasPath && !isStopped) {
        const Vector2 to = _destination - Vector2(here);
        const float d = glm::length(to);
        if (d > stoppingDistance && d > 0) {
            // The braking limit is the speed from which d is just enough to stop: with
            // acceleration 2 and 4 units left it is 4 units/s.
            float s = std::max(speed, 0.f);
            // Brake in time to stop there, and never step past it.
            if (acceleration > 0) s = std::min(s, std::sqrt(2 * acceleration * d));
            // Covering d takes at least one whole step: 0.1 units left at dt 0.02 caps the speed
            // at 5 units/s.
            s = std::min(s, d / dt);
            desired = to * (s / d);
        }
    }
    if (acceleration > 0) {
        const Vector2 dv = desired - _velocity;
        const float l = glm::length(dv);
        const float most = acceleration * dt;
        // The change is shortened to most but keeps its direction. A zero change takes the first
        // branch, so l is never zero in the division.
        _velocity = l <= most ? desired : _velocity + dv * (most / l);
    } else {
        _velocity = desired;
    }

    Rigidbody2D* rb = _rigidbody.get();
    if (rb && rb->HasBody()) {
        rb->SetVelocity(_velocity);
    } else if (_velocity.x != 0 || _velocity.y != 0) {
        t->SetPosition(here + Vector3(_velocity * dt, 0));
    }
    // Below about 0.0001 units/s the direction means little, so the last rotation is kept.
    if (updateRotation && glm::dot(_velocity, _velocity) > 1e-8f)
        t->SetRotation(glm::angleAxis(std::atan2(_velocity.y, _velocity.x), Vector3(0, 0, 1)));
}

NavSystem::NavSystem() : System(Order) {
    _agents.reserve(1024);
}

NavSystem::~NavSystem() {
    for (NavAgent* a : _agents) {
        // Agents can outlive the system; a null link makes their later OnDisable and destructor
        // skip Unregister.
        a->_system = nullptr;
        a->_index = -1;
    }
    if (Engine* e = Engine::Current()) e->RemoveSystem(this);
}

NavSystem* NavSystem::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<NavSystem>() : nullptr;
}

void NavSystem::Register(NavAgent* agent) {
    SlotAdd(_agents, agent, &NavAgent::_index);
}

void NavSystem::Unregister(NavAgent* agent) {
    SlotRemove(_agents, agent, &NavAgent::_index);
}

void NavSystem::OnFixedStep(float dt) {
    // Written as a negation so that NaN is rejected too; Step divides by dt.
    if (!(dt > 0)) return;
    // No hooks run in here, so the list cannot change under us.
    for (NavAgent* a : _agents) a->Step(dt);
}

}  // namespace platform
