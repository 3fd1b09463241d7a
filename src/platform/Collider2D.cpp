/*
 * Connects a collider's settings to the physics system that is current when it is enabled.
 * Disabling removes it from that same system, which the collider remembers meanwhile. Shape
 * setters store a valid value and rebuild only an existing fixture; changes involving a live query
 * trigger remove the collider and add it again.
 */
#include "platform/Collider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Rigidbody2D.h"

namespace platform {

Collider2D::~Collider2D() {
    // Only reached with a fixture if the object went without its disable hooks.
    if (_system) _system->RemoveCollider(this);
}

void Collider2D::OnEnable() {
    _system = PhysicsSystem::Current();
    if (_system) _system->AddCollider(this);
}

void Collider2D::OnDisable() {
    if (!_system) return;
    PhysicsSystem* system = _system;
    system->RemoveCollider(this);
    // Cleared before Flush, so whatever runs in there finds this collider already without a
    // system.
    _system = nullptr;
    system->Flush();
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (_isTrigger == trigger) return;
    if (_queryTrigger && _system) {
        // Into or out of the world: it goes and comes back as the other kind.
        PhysicsSystem* system = _system;
        // Removal comes before the flag changes, so RemoveCollider still sees the kind that was
        // added.
        system->RemoveCollider(this);
        _isTrigger = trigger;
        system->AddCollider(this);
        system->Flush();
        return;
    }
    _isTrigger = trigger;
    if (!_system || _index < 0) return;
    _system->DetachCollider(this);
    _system->AttachCollider(this);
    _system->Flush();
}

void Collider2D::SetQueryTrigger(bool query) {
    if (_queryTrigger == query) return;
    // With no system, or on a solid collider, the flag is only stored; a later enable or
    // SetIsTrigger(true) acts on it.
    if (!_system || !_isTrigger) {
        _queryTrigger = query;
        return;
    }
    PhysicsSystem* system = _system;
    system->RemoveCollider(this);
    _queryTrigger = query;
    system->AddCollider(this);
    system->Flush();
}

void Collider2D::SetOffset(Vector2 offset) {
    // A NaN or infinite offset is dropped silently, and the old one stays.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    _offset = offset;
    Reshape();
}

void Collider2D::Reshape() {
    if (_system && _fixture) _system->ReshapeCollider(this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return _rigidbody.get();
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    // False without a fixture, wherever the point lies.
    return _fixture && _fixture->TestPoint({worldPoint.x, worldPoint.y});
}

void Collider2D::RefreshFilter() {
    if (!_fixture || !_system) return;
    // Starting from the current filter keeps its mask and group; only the category changes.
    b2Filter f = _fixture->GetFilterData();
    f.categoryBits = static_cast<std::uint16_t>(_system->ValidLayer(gameObject()));
    _fixture->SetFilterData(f);  // pairs that no longer collide end during the next step
}

void CircleCollider2D::SetRadius(float radius) {
    // Zero is accepted. NaN fails the >= test, and isfinite stops infinity.
    if (!(radius >= 0) || !std::isfinite(radius)) {
        Log::Error("physics: circle radius must be a non-negative number, got " + std::to_string(radius));
        return;
    }
    _radius = radius;
    Reshape();
}

void BoxCollider2D::SetSize(Vector2 size) {
    // One bad side refuses both: (2, -1) leaves the old size whole.
    if (!(size.x >= 0) || !(size.y >= 0) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        Log::Error("physics: box size must be non-negative numbers, got " + std::to_string(size.x) + " x " +
                   std::to_string(size.y));
        return;
    }
    _size = size;
    Reshape();
}

}  // namespace platform
