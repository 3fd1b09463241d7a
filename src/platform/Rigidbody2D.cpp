/*
 * Ties a rigidbody component to its Box2D body, which the PhysicsSystem adds on enable and removes
 * on disable. Settings are kept in _def, and the setters pass them on to the body when there is
 * one. Velocities differ: with a body they are read from and written to the body, and _def serves
 * only without one. Angles are degrees here and radians in Box2D.
 */
#include "platform/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics.h"

namespace platform {

namespace {

bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

Rigidbody2D::~Rigidbody2D() {
    // Only reached with a body if the object went without its disable hooks.
    if (_system) _system->RemoveBody(this, false);
}

void Rigidbody2D::OnEnable() {
    _enabledNow = true;
    _system = PhysicsSystem::Current();
    if (!_system) return;
    _system->AddBody(this);
    _system->Flush();  // colliders that moved over from another body ended their old pairs
}

void Rigidbody2D::OnDisable() {
    _enabledNow = false;
    if (!_system) return;
    GameObject* go = gameObject();
    PhysicsSystem* system = _system;
    // The flag is true when the component alone is switched off, its object staying active and not
    // being destroyed.
    system->RemoveBody(this, go->activeInHierarchy() && !go->IsDestroying());
    _system = nullptr;
    system->Flush();
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (_def.type == type) return;
    _def.type = type;
    if (!_body) return;
    _system->ApplyBodyType(this);
    _system->Flush();
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (_def.simulated == simulated) return;
    _def.simulated = simulated;
    if (!_body) return;
    _body->SetEnabled(simulated);
    _system->Flush();
}

Vector2 Rigidbody2D::velocity() const {
    if (!_body) return _def.velocity;
    const b2Vec2& v = _body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    if (!Finite(v)) {
        // The object can be null here, when the component is not attached to one; the message then
        // shows "?".
        Log::Error("physics: \"" + (gameObject() ? gameObject()->name : std::string("?")) +
                   "\": velocity that is not a number ignored");
        return;
    }
    if (_body)
        _body->SetLinearVelocity({v.x, v.y});
    else
        _def.velocity = v;
}

float Rigidbody2D::angularVelocity() const {
    return _body ? glm::degrees(_body->GetAngularVelocity()) : _def.angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) return;
    if (_body)
        _body->SetAngularVelocity(glm::radians(degreesPerSecond));
    else
        _def.angularVelocity = degreesPerSecond;
}

void Rigidbody2D::SetMass(float mass) {
    // Written as !(mass > 0) so that NaN, which fails every comparison, is refused along with zero
    // and negatives.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Error("physics: mass must be a positive number, got " + std::to_string(mass));
        return;
    }
    _def.mass = mass;
    if (_body) _system->ApplyMass(this);
}

void Rigidbody2D::SetLinearDamping(float damping) {
    if (!(damping >= 0) || !std::isfinite(damping)) {
        Log::Error("physics: linear damping must be a non-negative number, got " + std::to_string(damping));
        return;
    }
    _def.linearDamping = damping;
    if (_body) _body->SetLinearDamping(damping);
}

void Rigidbody2D::SetFixedRotation(bool fixed) {
    _def.fixedRotation = fixed;
    if (_body) {
        _body->SetFixedRotation(fixed);
        // Box2D works the mass out again from the fixtures when this flag changes, so the mass
        // that was set has to be applied again.
        _system->ApplyMass(this);
    }
}

Vector2 Rigidbody2D::position() const {
    if (_body) return {_body->GetPosition().x, _body->GetPosition().y};
    const Transform* t = transform();
    return t ? Vector2(t->Position()) : Vector2(0);
}

float Rigidbody2D::rotation() const {
    if (_body) return glm::degrees(_body->GetAngle());
    const Transform* t = transform();
    return t ? t->EulerAngles().z : 0.f;
}

void Rigidbody2D::MovePosition(Vector2 position) {
    if (!Finite(position)) return;
    if (!_body || _def.type == RigidbodyType2D::Static) {
        // Nothing to sweep: the pre-step sync teleports the body to the transform.
        if (Transform* t = transform()) t->SetPosition({position, t->Position().z});
        return;
    }
    // Only noted here for the physics step to act on; a second call before the step replaces the
    // target.
    _movePending = true;
    _moveTarget = position;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    // Unlike the settings, a force given without a body is dropped, not kept for later. Box2D also
    // ignores forces and impulses on bodies that are not dynamic; the true below wakes a sleeping
    // body.
    if (!_body || !Finite(force)) return;
    if (mode == ForceMode2D::Impulse)
        _body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    else
        _body->ApplyForceToCenter({force.x, force.y}, true);
}

}  // namespace platform
