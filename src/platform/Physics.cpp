// The world and its bodies: creating and removing bodies and fixtures as components come and go,
// and the step that keeps bodies and transforms in line. Layers, contact delivery and queries have
// files of their own.
#include "platform/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PhysicsBox2D.h"
#include "platform/Rigidbody2D.h"
#include "platform/SlotList.h"

namespace platform {

using namespace box2d;

// The world keeps raw pointers to _callbacks, and _callbacks keeps a reference to this system, so
// both must last as long as the world can still report contacts.
PhysicsSystem::PhysicsSystem()
    : System(Order),
      _world(std::make_unique<b2World>(b2Vec2(0, 0))),
      _callbacks(std::make_unique<Callbacks>(*this)) {
    _world->SetContactListener(_callbacks.get());
    _world->SetContactFilter(_callbacks.get());
    // Sleeping bodies miss triggers moved onto them by code; the field is always busy anyway.
    _world->SetAllowSleeping(false);
    _layerNames[0] = "Default";
    // All bits set: until a mask is changed, ShouldCollide accepts every pair of layers.
    _masks.fill(AllLayers);
    _bodies.reserve(1024);
    _colliders.reserve(1024);
    _slots.reserve(2048);
    _events.reserve(1024);
    _queryTriggers.reserve(256);
    _stamps.reserve(2048);
    _queryHits.reserve(256);
    _scratch.reserve(64);
}

// Components can outlive the system, so their raw pointers into the world are cleared and their
// indexes set to -1, which the Remove calls read as "not registered".
PhysicsSystem::~PhysicsSystem() {
    // Whatever still holds a body lets go of it; the world takes every body with it.
    for (Rigidbody2D* rb : _bodies) {
        rb->_system = nullptr;
        rb->_body = nullptr;
        rb->_index = -1;
    }
    for (Collider2D* c : _colliders) {
        c->_system = nullptr;
        c->_body = nullptr;
        c->_fixture = nullptr;
        c->_rigidbody = nullptr;
        c->_ownBody = false;
        c->_index = -1;
    }
    for (Collider2D* q : _queryTriggers) {
        q->_system = nullptr;
        q->_queryIndex = -1;
        q->_inside.clear();
    }
    // Reset by hand because _callbacks is declared after _world and would otherwise be destroyed
    // first, leaving the world with dangling listener pointers.
    _world.reset();
    if (Engine* e = Engine::Current()) e->RemoveSystem(this);
}

PhysicsSystem* PhysicsSystem::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<PhysicsSystem>() : nullptr;
}

int PhysicsSystem::BodyCount() const {
    return _world->GetBodyCount();
}

// ---------------------------------------------------------------------------------------------------
// User data slots

std::uint32_t PhysicsSystem::AcquireSlot(Handle h) {
    const std::uint32_t slot = _slotIds.Acquire().index;
    // The table follows the pool's capacity, so any index the pool hands out is a valid position
    // in _slots.
    if (_slots.size() < _slotIds.Capacity()) _slots.resize(_slotIds.Capacity());
    _slots[slot] = h;
    return slot;
}

void PhysicsSystem::ReleaseSlot(std::uint32_t slot) {
    // Slot 0 means "none" on components, which reset theirs to 0 after releasing it, so releasing
    // twice does nothing.
    if (slot == 0 || slot >= _slots.size()) return;
    _slots[slot] = Handle{};
    _slotIds.Release(slot);
}

Handle PhysicsSystem::SlotHandle(std::uintptr_t slot) const {
    return slot < _slots.size() ? _slots[slot] : Handle{};
}

// The cast holds only for a fixture's user data. Body user data indexes the same table, but its
// handles are those of rigidbodies.
Collider2D* PhysicsSystem::ColliderOf(b2Fixture* f) const {
    return static_cast<Collider2D*>(Object::Resolve(SlotHandle(f->GetUserData().pointer)));
}

// ---------------------------------------------------------------------------------------------------
// Bodies and fixtures

void PhysicsSystem::AddBody(Rigidbody2D* rb) {
    SlotAdd(_bodies, rb, &Rigidbody2D::_index);

    Transform* t = rb->transform();
    Vector3 p = t->Position();
    const Quaternion q = t->Rotation();
    if (!Finite(p)) {
        Log::Error("physics: \"" + rb->gameObject()->name +
                   "\" has a position that is not a number; using 0");
        // While the transform stays non-finite, the step's Finite test keeps this bad position
        // from reaching the body.
        p = Vector3(0);
    }
    b2BodyDef d;
    d.type = ToB2(rb->_def.type);
    d.position = {p.x, p.y};
    d.angle = ZAngle(q);
    d.linearVelocity = B(rb->_def.velocity);
    d.angularVelocity = glm::radians(rb->_def.angularVelocity);
    d.linearDamping = rb->_def.linearDamping;
    d.fixedRotation = rb->_def.fixedRotation;
    d.enabled = rb->_def.simulated;
    rb->_slot = AcquireSlot(rb->handle());
    d.userData.pointer = rb->_slot;
    rb->_body = _world->CreateBody(&d);
    // The synced pose is the last one that body and transform agreed on; the step takes any
    // difference from it as a move made by the game.
    rb->_syncedPos = p;
    rb->_syncedRot = q;
    rb->_syncedAngle = d.angle;
    rb->_movePending = false;
    ApplyMass(rb);

    // Colliders below us that were waiting for this body, or ride on a body further up, move over.
    const std::size_t first = _scratch.size();
    // _scratch is shared, so only the entries from `first` on belong to this call, and it is cut
    // back to that size at the end.
    rb->gameObject()->GetComponentsInChildren<Collider2D>(_scratch);
    for (std::size_t i = first; i < _scratch.size(); ++i) {
        Collider2D* c = _scratch[i];
        // Skips colliders of another system, those not in _colliders (query triggers have no
        // fixture to move) and those already on this body.
        if (c->_system != this || c->_index < 0 || c->_rigidbody.get() == rb) continue;
        // A collider below a nearer enabled rigidbody stays with that one.
        if (NearestRigidbody(c) != rb) continue;
        DetachCollider(c);
        AttachCollider(c);
    }
    _scratch.resize(first);
}

// Takes the body out of the world but keeps its last velocities in _def, so a later AddBody
// resumes with them. Without reattachColliders the colliders stay registered but have no fixture,
// and the step skips them.
void PhysicsSystem::RemoveBody(Rigidbody2D* rb, bool reattachColliders) {
    if (rb->_index < 0) return;
    SlotRemove(_bodies, rb, &Rigidbody2D::_index);
    if (!rb->_body) return;

    // Fixtures go with the body; their colliders learn it before any hook can run.
    const std::size_t first = _scratch.size();
    for (b2Fixture* f = rb->_body->GetFixtureList(); f; f = f->GetNext())
        if (Collider2D* c = ColliderOf(f)) {
            _scratch.push_back(c);
            LeaveQueryTriggers(c);
        }
    rb->_def.velocity = V(rb->_body->GetLinearVelocity());
    rb->_def.angularVelocity = glm::degrees(rb->_body->GetAngularVelocity());
    _world->DestroyBody(rb->_body);  // records the ends of touching pairs
    rb->_body = nullptr;
    // Slots are released only after DestroyBody, because Record looks them up while the ends of
    // touching pairs are reported. Released earlier, those events would carry empty handles and be
    // dropped in Deliver.
    ReleaseSlot(rb->_slot);
    rb->_slot = 0;
    for (std::size_t i = first; i < _scratch.size(); ++i) {
        Collider2D* c = _scratch[i];
        ReleaseSlot(c->_slot);
        c->_slot = 0;
        c->_fixture = nullptr;
        c->_body = nullptr;
        c->_rigidbody = nullptr;
    }
    // Only the rigidbody went (disabled or removed): its colliders find another body.
    if (reattachColliders)
        for (std::size_t i = first; i < _scratch.size(); ++i)
            if (_scratch[i]->_index >= 0) AttachCollider(_scratch[i], rb);
    _scratch.resize(first);
}

// Walks up from the collider's own object and passes over disabled rigidbodies. `ignore` leaves
// out the one being removed, which might still count as enabled at that moment.
Rigidbody2D* PhysicsSystem::NearestRigidbody(const Collider2D* c, const Rigidbody2D* ignore) const {
    for (Transform* t = c->transform(); t; t = t->Parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody2D>();
            rb && rb != ignore && rb->isActiveAndEnabled())
            return rb;
    return nullptr;
}

void PhysicsSystem::AddCollider(Collider2D* c) {
    if (c->_isTrigger && c->_queryTrigger) {
        AddQueryTrigger(c);
        return;
    }
    SlotAdd(_colliders, c, &Collider2D::_index);
    // Grows with every add, so of two colliders the one with the higher serial was added later.
    c->_serial = ++_serial;
    AttachCollider(c);
}

void PhysicsSystem::RemoveCollider(Collider2D* c) {
    // Goes by the list the collider is actually in, not by its trigger flags, which may have
    // changed since it was added.
    if (c->_queryIndex >= 0) {
        RemoveQueryTrigger(c);
        return;
    }
    if (c->_index < 0) return;
    SlotRemove(_colliders, c, &Collider2D::_index);
    DetachCollider(c);
}

// Ends in one of three ways: a fixture on the nearest rigidbody's body, a fixture on a static body
// of its own, or no fixture yet when that rigidbody is still to be enabled and AddBody will
// collect the collider.
void PhysicsSystem::AttachCollider(Collider2D* c, const Rigidbody2D* ignore) {
    if (c->_fixture) return;
    Rigidbody2D* rb = NearestRigidbody(c, ignore);
    if (rb && !rb->_body) {
        // Its OnEnable is still to come in this same activation; it will take us then.
        if (!rb->_enabledNow) return;
        rb = nullptr;  // enabled while no physics existed: it has no body to offer
    }
    Transform* t = c->transform();
    b2Body* body;
    if (rb) {
        body = rb->_body;
    } else {
        Vector3 p = t->Position();
        if (!Finite(p)) {
            Log::Error("physics: \"" + c->gameObject()->name +
                       "\" has a position that is not a number; using 0");
            p = Vector3(0);
        }
        const Quaternion q = t->Rotation();
        b2BodyDef d;
        d.type = b2_staticBody;
        d.position = {p.x, p.y};
        d.angle = ZAngle(q);
        body = _world->CreateBody(&d);
        c->_syncedPos = p;
        c->_syncedRot = q;
    }
    // Set before WriteShape, which reads _rigidbody to choose the frame the shape is placed in.
    c->_body = body;
    c->_ownBody = rb == nullptr;
    c->_rigidbody = rb;

    b2CircleShape circle;
    b2PolygonShape box;
    // Both shapes live on the stack; CreateFixture clones the one it is given, so neither has to
    // outlive this call.
    b2Shape* shape = c->_shape == Collider2D::Shape::Circle ? static_cast<b2Shape*>(&circle) : &box;
    b2FixtureDef fd;
    fd.shape = shape;
    // Gives each shape a mass equal to its area, from which ApplyMass derives centre and inertia
    // before scaling to the designer's mass.
    fd.density = 1;
    fd.friction = 0;  // crowds slide past each other instead of sticking
    fd.restitution = 0;
    fd.isSensor = c->_isTrigger;
    fd.filter.categoryBits = static_cast<std::uint16_t>(ValidLayer(c->gameObject()));
    fd.filter.maskBits = 0xFFFF;
    c->_slot = AcquireSlot(c->handle());
    fd.userData.pointer = c->_slot;
    WriteShape(c, shape);
    c->_fixture = body->CreateFixture(&fd);
    // Creating a fixture with density makes Box2D recompute the body's mass from its shapes, so
    // the designer's mass has to be put back.
    if (rb) ApplyMass(rb);
}

void PhysicsSystem::WriteShape(Collider2D* c, b2Shape* shape) {
    // Placed in the body's frame from the transforms, not from the body: a body the game moved this
    // frame has not been teleported yet.
    Transform* t = c->transform();
    Rigidbody2D* rb = c->_rigidbody.get();
    Transform* bt = rb ? rb->transform() : t;
    const Vector3 bp = bt->Position();
    const float ba = ZAngle(bt->Rotation());
    const Vector3 wc = t->TransformPoint(Vector3(c->_offset, 0));
    // World offset turned back into the body's frame. With the body at (10, 5) turned 90 degrees
    // and the collider's centre at (10, 7), the offset (0, 2) becomes (2, 0).
    const b2Vec2 local = b2Mul(b2Rot(-ba), b2Vec2(wc.x - bp.x, wc.y - bp.y));
    const Vector3 s = t->LossyScale();
    // Kept without sign, so mirroring an object does not trigger a rebuild; the step compares
    // against exactly these values.
    c->_builtScale = {std::abs(s.x), std::abs(s.y)};
    if (c->_shape == Collider2D::Shape::Circle) {
        auto* circle = static_cast<b2CircleShape*>(shape);
        circle->m_p = local;
        // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 at scale (2, 1)
        // gives 1. A negative radius becomes 0.
        circle->m_radius = std::max(c->_radius * std::max(c->_builtScale.x, c->_builtScale.y), 0.f);
    } else {
        // SetAsBox takes half extents: size 1 at scale 3 gives 1.5.
        const float hx = std::max(c->_size.x * c->_builtScale.x * 0.5f, MinExtent);
        const float hy = std::max(c->_size.y * c->_builtScale.y * 0.5f, MinExtent);
        static_cast<b2PolygonShape*>(shape)->SetAsBox(hx, hy, local, ZAngle(t->Rotation()) - ba);
    }
}

void PhysicsSystem::ReshapeCollider(Collider2D* c) {
    if (!c->_fixture) return;
    // Changed in place, so touching pairs stay touching instead of ending and beginning again.
    WriteShape(c, c->_fixture->GetShape());
    // Re-setting the pose refreshes the broad-phase boxes of the body's fixtures.
    c->_body->SetTransform(c->_body->GetPosition(), c->_body->GetAngle());
    // The new size changes the area, and with it the centre and inertia.
    if (Rigidbody2D* rb = c->_rigidbody.get()) ApplyMass(rb);
}

// Query triggers are left first, while the fixture still exists, and the slot is released last,
// because destroying the fixture records ends that look it up.
void PhysicsSystem::DetachCollider(Collider2D* c) {
    if (!c->_fixture) return;
    LeaveQueryTriggers(c);
    if (c->_ownBody) {
        _world->DestroyBody(c->_body);
    } else {
        c->_body->DestroyFixture(c->_fixture);
        // Destroying a fixture also resets the body's mass from the remaining shapes. The body
        // comparison skips a rigidbody that no longer owns this body.
        if (Rigidbody2D* rb = c->_rigidbody.get(); rb && rb->_body == c->_body) ApplyMass(rb);
    }
    ReleaseSlot(c->_slot);
    c->_slot = 0;
    c->_fixture = nullptr;
    c->_body = nullptr;
    c->_ownBody = false;
    c->_rigidbody = nullptr;
}

void PhysicsSystem::ApplyBodyType(Rigidbody2D* rb) {
    if (!rb->_body) return;
    rb->_body->SetType(ToB2(rb->_def.type));  // ends every touching pair; they begin again next step
    // SetType recomputes the mass from the shapes; for a body that is now static or kinematic this
    // call returns at once.
    ApplyMass(rb);
}

void PhysicsSystem::ApplyMass(Rigidbody2D* rb) {
    b2Body* b = rb->_body;
    if (!b || b->GetType() != b2_dynamicBody) return;
    // The shapes decide the centre and inertia; the designer decides the mass.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    // Inertia grows in proportion to mass: shapes of total area 2 with a designed mass of 6 get
    // three times their inertia. With no shapes the mass is 0, and the test avoids dividing by it.
    if (md.mass > 0) md.I *= rb->_def.mass / md.mass;
    md.mass = rb->_def.mass;
    b->SetMassData(&md);
}

// ---------------------------------------------------------------------------------------------------
// The step

void PhysicsSystem::OnFixedStep(float dt) {
    Flush();  // anything left from outside the step happened before it

    for (Rigidbody2D* rb : _bodies) {
        b2Body* b = rb->_body;
        Transform* t = rb->transform();
        const Vector3 p = t->Position();
        const Quaternion q = t->Rotation();
        // z is left out: it does not exist for Box2D, so changing depth alone never teleports the
        // body.
        const bool moved = p.x != rb->_syncedPos.x || p.y != rb->_syncedPos.y;
        const bool turned = q != rb->_syncedRot;
        if ((moved || turned) && Finite(p)) {
            // An unturned body keeps its own angle, sparing it a lossy trip through the
            // quaternion.
            b->SetTransform({p.x, p.y}, turned ? ZAngle(q) : b->GetAngle());
            rb->_syncedPos = p;
            rb->_syncedRot = q;
            rb->_syncedAngle = b->GetAngle();
        }
        if (rb->_movePending) {
            rb->_velocityBeforeMove = V(b->GetLinearVelocity());
            // The velocity that covers the remaining distance in exactly one step: 0.5 units at dt
            // 1/60 gives 30 units per second. It follows the teleport above, so it starts from the
            // new position.
            b->SetLinearVelocity(B((rb->_moveTarget - V(b->GetPosition())) / dt));
        }
    }
    for (Collider2D* c : _colliders) {
        if (!c->_fixture) continue;
        Transform* t = c->transform();
        const Vector3 s = t->LossyScale();
        if (std::abs(s.x) != c->_builtScale.x || std::abs(s.y) != c->_builtScale.y) ReshapeCollider(c);
        // Only colliders with their own static body need this; the others are carried by their
        // rigidbody's body.
        if (c->_ownBody) {
            const Vector3 p = t->Position();
            const Quaternion q = t->Rotation();
            if ((p.x != c->_syncedPos.x || p.y != c->_syncedPos.y || q != c->_syncedRot) && Finite(p)) {
                c->_body->SetTransform({p.x, p.y}, ZAngle(q));
                c->_syncedPos = p;
                c->_syncedRot = q;
            }
        }
    }

    // While this is set, Flush returns at once, so no hook can change the world while Box2D has it
    // locked.
    _stepping = true;
    _world->Step(dt, VelocityIterations, PositionIterations);
    _stepping = false;

    for (Rigidbody2D* rb : _bodies) {
        b2Body* b = rb->_body;
        if (rb->_movePending) {
            // Comes before the static and disabled test below, so a pending move is always cleared
            // after one step.
            b->SetLinearVelocity(B(rb->_velocityBeforeMove));
            rb->_movePending = false;
        }
        if (b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
        Transform* t = rb->transform();
        const b2Vec2& bp = b->GetPosition();
        if (bp.x != rb->_syncedPos.x || bp.y != rb->_syncedPos.y) {
            t->SetPosition({bp.x, bp.y, t->Position().z});
            // Read back rather than copied from bp: under a parent the stored position may come
            // back slightly rounded, and the next step would take that for a move by the game.
            rb->_syncedPos = t->Position();
        }
        const float a = b->GetAngle();
        if (a != rb->_syncedAngle) {
            // Writes a pure z rotation, so any tilt about x or y is lost once the body turns.
            t->SetRotation(glm::angleAxis(a, Vector3(0, 0, 1)));
            rb->_syncedRot = t->Rotation();
            rb->_syncedAngle = a;
        }
    }

    // After the write-back, so triggers see this step's poses, and before Flush, so their events
    // go out with the contacts.
    RefreshQueryTriggers();
    Flush();
}

}  // namespace platform
