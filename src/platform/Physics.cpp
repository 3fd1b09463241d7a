#include "platform/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/Collider2D.h"
#include "platform/ContentFile.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Rigidbody2D.h"

namespace platform {

namespace {

using json = nlohmann::ordered_json;  // what ContentFile parses into: members in file order

b2Vec2 B(Vector2 v) {
    return {v.x, v.y};
}
Vector2 V(const b2Vec2& v) {
    return {v.x, v.y};
}

// Rotation about z of a world rotation, in radians; tilts about x or y are ignored.
float ZAngle(const Quaternion& q) {
    const Vector3 right = q * Vector3(1, 0, 0);
    return std::atan2(right.y, right.x);
}

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Dynamic:
            return b2_dynamicBody;
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
    }
    return b2_dynamicBody;
}

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Box2D asserts on degenerate polygons; a shape this small is as good as none.
constexpr float MinExtent = 0.001f;

std::string Got(const json& v) {
    std::string text = v.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

}  // namespace

// Box2D calls these inside the step: record only, never touch components.
class PhysicsSystem::Callbacks final : public b2ContactListener, public b2ContactFilter {
public:
    explicit Callbacks(PhysicsSystem& s) : _s(s) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return (_s._masks[a->GetFilterData().categoryBits] >> b->GetFilterData().categoryBits) & 1u;
    }
    void BeginContact(b2Contact* c) override { _s.Record(c, true); }
    void EndContact(b2Contact* c) override { _s.Record(c, false); }

private:
    PhysicsSystem& _s;
};

PhysicsSystem::PhysicsSystem()
    : System(Order),
      _world(std::make_unique<b2World>(b2Vec2(0, 0))),
      _callbacks(std::make_unique<Callbacks>(*this)) {
    _world->SetContactListener(_callbacks.get());
    _world->SetContactFilter(_callbacks.get());
    // Sleeping bodies miss triggers moved onto them by code; the field is always busy anyway.
    _world->SetAllowSleeping(false);
    _layerNames[0] = "Default";
    _masks.fill(AllLayers);
    _bodies.reserve(1024);
    _colliders.reserve(1024);
    _slots.reserve(2048);
    _slots.push_back(Handle{});  // slot 0 means "none"
    _freeSlots.reserve(2048);
    _events.reserve(1024);
    _queryHits.reserve(256);
    _scratch.reserve(64);
}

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
// Layers

int PhysicsSystem::LayerFromName(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < LayerCount; ++i)
        if (_layerNames[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string_view PhysicsSystem::LayerName(int layer) const {
    if (layer < 0 || layer >= LayerCount) return {};
    return _layerNames[static_cast<std::size_t>(layer)];
}

bool PhysicsSystem::LayersCollide(int a, int b) const {
    if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount) return false;
    return (_masks[static_cast<std::size_t>(a)] >> b) & 1u;
}

void PhysicsSystem::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount) return;
    auto& ma = _masks[static_cast<std::size_t>(a)];
    auto& mb = _masks[static_cast<std::size_t>(b)];
    if (collide) {
        ma |= 1u << b;
        mb |= 1u << a;
    } else {
        ma &= ~(1u << b);
        mb &= ~(1u << a);
    }
    RefilterAll();
}

std::uint32_t PhysicsSystem::CollisionMask(int layer) const {
    return layer >= 0 && layer < LayerCount ? _masks[static_cast<std::size_t>(layer)] : 0;
}

std::uint32_t PhysicsSystem::MaskOf(std::initializer_list<std::string_view> layerNames) const {
    std::uint32_t mask = 0;
    for (std::string_view name : layerNames) {
        const int layer = LayerFromName(name);
        if (layer < 0) {
            Log::Error("physics: unknown layer \"" + std::string(name) + "\" in a layer mask");
            continue;
        }
        mask |= 1u << layer;
    }
    return mask;
}

bool PhysicsSystem::LoadLayers(const std::string& path) {
    std::optional<ContentFile> file =
        ContentFile::Load(path, path, {.cannotOpen = "cannot read", .badJson = "invalid JSON"});
    if (!file) return false;
    const json& root = *file->Root().Json();
    auto fail = [&](const std::string& at, const std::string& problem) {
        Log::Error(path + ": " + at + ": " + problem);
        return false;
    };
    if (!root.is_object()) return fail("(top)", "expected an object, got " + Got(root));

    auto layersIt = root.find("layers");
    if (layersIt == root.end()) return fail("layers", "missing");
    if (!layersIt->is_array() || layersIt->empty() || layersIt->size() > static_cast<std::size_t>(LayerCount))
        return fail("layers", "expected an array of 1.." + std::to_string(LayerCount) + " layer names, got " +
                                  Got(*layersIt));
    std::array<std::string, LayerCount> names;
    for (std::size_t i = 0; i < layersIt->size(); ++i) {
        const json& n = (*layersIt)[i];
        const std::string at = "layers[" + std::to_string(i) + "]";
        if (!n.is_string() || n.get<std::string>().empty())
            return fail(at, "expected a layer name, got " + Got(n));
        for (std::size_t k = 0; k < i; ++k)
            if (names[k] == n.get<std::string>()) return fail(at, "\"" + names[k] + "\" is named twice");
        names[i] = n.get<std::string>();
    }
    auto indexOf = [&](const std::string& name) {
        for (int i = 0; i < LayerCount; ++i)
            if (!names[static_cast<std::size_t>(i)].empty() && names[static_cast<std::size_t>(i)] == name)
                return i;
        return -1;
    };

    auto collisionsIt = root.find("collisions");
    if (collisionsIt == root.end()) return fail("collisions", "missing");
    if (!collisionsIt->is_object())
        return fail("collisions", "expected an object, got " + Got(*collisionsIt));
    std::array<std::uint32_t, LayerCount> masks{};
    for (auto it = collisionsIt->begin(); it != collisionsIt->end(); ++it) {
        if (it.key().starts_with('_')) continue;
        const std::string at = "collisions." + it.key();
        const int a = indexOf(it.key());
        if (a < 0) return fail(at, "unknown layer \"" + it.key() + "\"");
        if (!it->is_array()) return fail(at, "expected an array of layer names, got " + Got(*it));
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& n = (*it)[i];
            const std::string atItem = at + "[" + std::to_string(i) + "]";
            if (!n.is_string()) return fail(atItem, "expected a layer name, got " + Got(n));
            const int b = indexOf(n.get<std::string>());
            if (b < 0) return fail(atItem, "unknown layer \"" + n.get<std::string>() + "\"");
            masks[static_cast<std::size_t>(a)] |= 1u << b;
            masks[static_cast<std::size_t>(b)] |= 1u << a;
        }
    }
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!it.key().starts_with('_') && it.key() != "layers" && it.key() != "collisions")
            Log::Warning(path + ": " + it.key() + ": unknown field, ignored");

    _layerNames = names;
    _masks = masks;
    RefilterAll();
    return true;
}

void PhysicsSystem::RefilterAll() {
    for (Collider2D* c : _colliders)
        if (c->_fixture) c->_fixture->Refilter();
}

int PhysicsSystem::ValidLayer(const GameObject* obj) const {
    if (obj->layer >= 0 && obj->layer < LayerCount) return obj->layer;
    Log::Error("physics: \"" + obj->name + "\" has layer " + std::to_string(obj->layer) + ", outside 0.." +
               std::to_string(LayerCount - 1) + "; using 0");
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// User data slots

std::uint32_t PhysicsSystem::AcquireSlot(Handle h) {
    std::uint32_t slot;
    if (!_freeSlots.empty()) {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
        _slots[slot] = h;
    } else {
        slot = static_cast<std::uint32_t>(_slots.size());
        _slots.push_back(h);
    }
    return slot;
}

void PhysicsSystem::ReleaseSlot(std::uint32_t slot) {
    if (slot == 0 || slot >= _slots.size()) return;
    _slots[slot] = Handle{};
    _freeSlots.push_back(slot);
}

Handle PhysicsSystem::SlotHandle(std::uintptr_t slot) const {
    return slot < _slots.size() ? _slots[slot] : Handle{};
}

Collider2D* PhysicsSystem::ColliderOf(b2Fixture* f) const {
    return static_cast<Collider2D*>(Object::Resolve(SlotHandle(f->GetUserData().pointer)));
}

// ---------------------------------------------------------------------------------------------------
// Bodies and fixtures

void PhysicsSystem::AddBody(Rigidbody2D* rb) {
    rb->_index = static_cast<int>(_bodies.size());
    _bodies.push_back(rb);

    Transform* t = rb->transform();
    Vector3 p = t->Position();
    const Quaternion q = t->Rotation();
    if (!Finite(p)) {
        Log::Error("physics: \"" + rb->gameObject()->name +
                   "\" has a position that is not a number; using 0");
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
    rb->_syncedPos = p;
    rb->_syncedRot = q;
    rb->_syncedAngle = d.angle;
    rb->_movePending = false;
    ApplyMass(rb);

    // Colliders below us that were waiting for this body, or ride on a body further up, move over.
    const std::size_t first = _scratch.size();
    rb->gameObject()->GetComponentsInChildren<Collider2D>(_scratch);
    for (std::size_t i = first; i < _scratch.size(); ++i) {
        Collider2D* c = _scratch[i];
        if (c->_system != this || c->_index < 0 || c->_rigidbody.get() == rb) continue;
        if (NearestRigidbody(c) != rb) continue;
        DetachCollider(c);
        AttachCollider(c);
    }
    _scratch.resize(first);
}

void PhysicsSystem::RemoveBody(Rigidbody2D* rb, bool reattachColliders) {
    if (rb->_index < 0) return;
    Rigidbody2D* last = _bodies.back();
    _bodies[static_cast<std::size_t>(rb->_index)] = last;
    last->_index = rb->_index;
    _bodies.pop_back();
    rb->_index = -1;
    if (!rb->_body) return;

    // Fixtures go with the body; their colliders learn it before any hook can run.
    const std::size_t first = _scratch.size();
    for (b2Fixture* f = rb->_body->GetFixtureList(); f; f = f->GetNext())
        if (Collider2D* c = ColliderOf(f)) _scratch.push_back(c);
    rb->_def.velocity = V(rb->_body->GetLinearVelocity());
    rb->_def.angularVelocity = glm::degrees(rb->_body->GetAngularVelocity());
    _world->DestroyBody(rb->_body);  // records the ends of touching pairs
    rb->_body = nullptr;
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

Rigidbody2D* PhysicsSystem::NearestRigidbody(const Collider2D* c, const Rigidbody2D* ignore) const {
    for (Transform* t = c->transform(); t; t = t->Parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody2D>();
            rb && rb != ignore && rb->isActiveAndEnabled())
            return rb;
    return nullptr;
}

void PhysicsSystem::AddCollider(Collider2D* c) {
    c->_index = static_cast<int>(_colliders.size());
    _colliders.push_back(c);
    c->_serial = ++_serial;
    AttachCollider(c);
}

void PhysicsSystem::RemoveCollider(Collider2D* c) {
    if (c->_index < 0) return;
    Collider2D* last = _colliders.back();
    _colliders[static_cast<std::size_t>(c->_index)] = last;
    last->_index = c->_index;
    _colliders.pop_back();
    c->_index = -1;
    DetachCollider(c);
}

void PhysicsSystem::AttachCollider(Collider2D* c, const Rigidbody2D* ignore) {
    if (c->_fixture) return;
    Rigidbody2D* rb = NearestRigidbody(c, ignore);
    if (rb && !rb->_body) {
        // Its OnEnable is still to come in this same activation; it will take us then.
        if (!rb->_live) return;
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
    c->_body = body;
    c->_ownBody = rb == nullptr;
    c->_rigidbody = rb;

    b2CircleShape circle;
    b2PolygonShape box;
    b2Shape* shape = c->_shape == Collider2D::Shape::Circle ? static_cast<b2Shape*>(&circle) : &box;
    b2FixtureDef fd;
    fd.shape = shape;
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
    const b2Vec2 local = b2Mul(b2Rot(-ba), b2Vec2(wc.x - bp.x, wc.y - bp.y));
    const Vector3 s = t->LossyScale();
    c->_builtScale = {std::abs(s.x), std::abs(s.y)};
    if (c->_shape == Collider2D::Shape::Circle) {
        auto* circle = static_cast<b2CircleShape*>(shape);
        circle->m_p = local;
        circle->m_radius = std::max(c->_radius * std::max(c->_builtScale.x, c->_builtScale.y), 0.f);
    } else {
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
    if (Rigidbody2D* rb = c->_rigidbody.get()) ApplyMass(rb);
}

void PhysicsSystem::DetachCollider(Collider2D* c) {
    if (!c->_fixture) return;
    if (c->_ownBody) {
        _world->DestroyBody(c->_body);
    } else {
        c->_body->DestroyFixture(c->_fixture);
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
    ApplyMass(rb);
}

void PhysicsSystem::ApplyMass(Rigidbody2D* rb) {
    b2Body* b = rb->_body;
    if (!b || b->GetType() != b2_dynamicBody) return;
    // The shapes decide the centre and inertia; the designer decides the mass.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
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
        const bool moved = p.x != rb->_syncedPos.x || p.y != rb->_syncedPos.y;
        const bool turned = q != rb->_syncedRot;
        if ((moved || turned) && Finite(p)) {
            b->SetTransform({p.x, p.y}, turned ? ZAngle(q) : b->GetAngle());
            rb->_syncedPos = p;
            rb->_syncedRot = q;
            rb->_syncedAngle = b->GetAngle();
        }
        if (rb->_movePending) {
            rb->_velocityBeforeMove = V(b->GetLinearVelocity());
            b->SetLinearVelocity(B((rb->_moveTarget - V(b->GetPosition())) / dt));
        }
    }
    for (Collider2D* c : _colliders) {
        if (!c->_fixture) continue;
        Transform* t = c->transform();
        const Vector3 s = t->LossyScale();
        if (std::abs(s.x) != c->_builtScale.x || std::abs(s.y) != c->_builtScale.y) ReshapeCollider(c);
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

    _stepping = true;
    _world->Step(dt, VelocityIterations, PositionIterations);
    _stepping = false;

    for (Rigidbody2D* rb : _bodies) {
        b2Body* b = rb->_body;
        if (rb->_movePending) {
            b->SetLinearVelocity(B(rb->_velocityBeforeMove));
            rb->_movePending = false;
        }
        if (b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
        Transform* t = rb->transform();
        const b2Vec2& bp = b->GetPosition();
        if (bp.x != rb->_syncedPos.x || bp.y != rb->_syncedPos.y) {
            t->SetPosition({bp.x, bp.y, t->Position().z});
            rb->_syncedPos = t->Position();
        }
        const float a = b->GetAngle();
        if (a != rb->_syncedAngle) {
            t->SetRotation(glm::angleAxis(a, Vector3(0, 0, 1)));
            rb->_syncedRot = t->Rotation();
            rb->_syncedAngle = a;
        }
    }

    Flush();
}

// ---------------------------------------------------------------------------------------------------
// Events

void PhysicsSystem::Record(b2Contact* contact, bool begin) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    ContactEvent e;
    e.a = SlotHandle(fa->GetUserData().pointer);
    e.b = SlotHandle(fb->GetUserData().pointer);
    e.rbA = SlotHandle(fa->GetBody()->GetUserData().pointer);
    e.rbB = SlotHandle(fb->GetBody()->GetUserData().pointer);
    e.begin = begin;
    e.trigger = fa->IsSensor() || fb->IsSensor();
    e.velA = V(fa->GetBody()->GetLinearVelocity());
    e.velB = V(fb->GetBody()->GetLinearVelocity());
    if (begin && !e.trigger) {
        const int n = contact->GetManifold()->pointCount;
        if (n > 0) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            b2Vec2 sum(0, 0);
            for (int i = 0; i < n; ++i) sum += wm.points[i];
            e.point = V(sum) / static_cast<float>(n);
            e.normal = V(wm.normal);
        }
    }
    _events.push_back(e);
}

void PhysicsSystem::Flush() {
    if (_stepping || _delivering) return;
    _delivering = true;
    // By index and by copy: hooks may append more (they are delivered in this same pass).
    for (std::size_t i = 0; i < _events.size(); ++i) {
        const ContactEvent e = _events[i];
        Deliver(e);
    }
    _events.clear();
    _delivering = false;
}

void PhysicsSystem::Deliver(const ContactEvent& e) {
    // A side that is gone can neither hear nor be named.
    if (!Object::IsAlive(e.a) || !Object::IsAlive(e.b)) return;
    DeliverSide(e.a, e.b, e.rbA, e.rbB, e, true);
    if (!Object::IsAlive(e.a) || !Object::IsAlive(e.b)) return;
    DeliverSide(e.b, e.a, e.rbB, e.rbA, e, false);
}

void PhysicsSystem::DeliverSide(Handle self, Handle other, Handle selfRb, Handle otherRb,
                                const ContactEvent& e, bool sideA) {
    auto* me = static_cast<Collider2D*>(Object::Resolve(self));
    auto* them = static_cast<Collider2D*>(Object::Resolve(other));
    GameObject* go = me->gameObject();
    if (!go || go->IsDestroying() || !them->gameObject()) return;
    Collision2D col;
    if (!e.trigger) {
        col.collider = them;
        col.otherCollider = me;
        col.gameObject = them->gameObject();
        col.rigidbody = static_cast<Rigidbody2D*>(Object::Resolve(otherRb));
        col.point = e.point;
        col.normal = sideA ? -e.normal : e.normal;
        col.relativeVelocity = sideA ? e.velB - e.velA : e.velA - e.velB;
    }
    Notify(go, self, other, e.begin, e.trigger, col);
    if (!Object::IsAlive(self) || !Object::IsAlive(other)) return;
    auto* rb = static_cast<Rigidbody2D*>(Object::Resolve(selfRb));
    if (rb && rb->gameObject() && rb->gameObject() != me->gameObject() && !rb->gameObject()->IsDestroying())
        Notify(rb->gameObject(), self, other, e.begin, e.trigger, col);
}

void PhysicsSystem::Notify(GameObject* go, Handle self, Handle other, bool begin, bool trigger,
                           const Collision2D& col) {
    const Handle goHandle = go->handle();
    auto* them = static_cast<Collider2D*>(Object::Resolve(other));
    // By index: a hook may add components.
    for (std::size_t i = 0; i < go->Components().size(); ++i) {
        Component* c = go->Components()[i].get();
        if (trigger) {
            if (begin)
                c->OnTriggerEnter(them);
            else
                c->OnTriggerExit(them);
        } else {
            if (begin)
                c->OnContactBegin(col);
            else
                c->OnContactEnd(col);
        }
        // A hook may have unloaded the scene under us.
        if (!Object::IsAlive(goHandle) || !Object::IsAlive(self) || !Object::IsAlive(other)) return;
    }
}

// ---------------------------------------------------------------------------------------------------
// Queries

bool PhysicsSystem::Accept(const b2Fixture* f, std::uint32_t mask) const {
    if (!((mask >> f->GetFilterData().categoryBits) & 1u)) return false;
    return queriesHitTriggers || !f->IsSensor();
}

namespace {

class Collector final : public b2QueryCallback {
public:
    explicit Collector(std::vector<b2Fixture*>& out) : _out(out) {}
    bool ReportFixture(b2Fixture* f) override {
        _out.push_back(f);
        return true;
    }

private:
    std::vector<b2Fixture*>& _out;
};

}  // namespace

RaycastHit2D PhysicsSystem::Raycast(Vector2 origin, Vector2 direction, float distance,
                                    std::uint32_t layerMask) {
    RaycastHit2D hit;
    const float len = glm::length(direction);
    if (!(len > 0) || !(distance > 0)) return hit;
    const Vector2 dir = direction / len;
    const float reach = std::min(distance, 1e6f);

    class Closest final : public b2RayCastCallback {
    public:
        Closest(const PhysicsSystem& s, std::uint32_t m) : _s(s), _mask(m) {}
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float at) override {
            if (!_s.Accept(f, _mask)) return -1;
            best = f;
            point = p;
            normal = n;
            fraction = at;
            return at;  // only nearer hits from here on
        }
        b2Fixture* best = nullptr;
        b2Vec2 point, normal;
        float fraction = 1;

    private:
        const PhysicsSystem& _s;
        std::uint32_t _mask;
    } cb(*this, layerMask);

    _world->RayCast(&cb, B(origin), B(origin + dir * reach));
    if (cb.best) {
        hit.collider = ColliderOf(cb.best);
        if (hit.collider) {
            hit.point = V(cb.point);
            hit.normal = V(cb.normal);
            hit.distance = cb.fraction * reach;
        }
    }
    return hit;
}

Collider2D* PhysicsSystem::OverlapPoint(Vector2 point, std::uint32_t layerMask) {
    _queryHits.clear();
    Collector collect(_queryHits);
    b2AABB box;
    box.lowerBound = {point.x - 1e-4f, point.y - 1e-4f};
    box.upperBound = {point.x + 1e-4f, point.y + 1e-4f};
    _world->QueryAABB(&collect, box);
    Collider2D* best = nullptr;
    float bestZ = 0;
    for (b2Fixture* f : _queryHits) {
        if (!Accept(f, layerMask) || !f->TestPoint(B(point))) continue;
        Collider2D* c = ColliderOf(f);
        if (!c) continue;
        const float z = c->transform()->Position().z;
        if (!best || z < bestZ || (z == bestZ && c->_serial > best->_serial)) {
            best = c;
            bestZ = z;
        }
    }
    _queryHits.clear();
    return best;
}

int PhysicsSystem::OverlapCircle(Vector2 centre, float radius, std::uint32_t layerMask,
                                 std::vector<Collider2D*>& out) {
    out.clear();
    if (!(radius >= 0)) return 0;
    _queryHits.clear();
    Collector collect(_queryHits);
    b2AABB box;
    box.lowerBound = {centre.x - radius, centre.y - radius};
    box.upperBound = {centre.x + radius, centre.y + radius};
    _world->QueryAABB(&collect, box);
    b2CircleShape circle;
    circle.m_p = B(centre);
    circle.m_radius = radius;
    b2Transform identity;
    identity.SetIdentity();
    for (b2Fixture* f : _queryHits) {
        if (!Accept(f, layerMask)) continue;
        if (!b2TestOverlap(&circle, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform())) continue;
        if (Collider2D* c = ColliderOf(f)) out.push_back(c);
    }
    _queryHits.clear();
    return static_cast<int>(out.size());
}

// ---------------------------------------------------------------------------------------------------
// Physics2D

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, std::uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::Current();
    return s ? s->Raycast(origin, direction, distance, layerMask) : RaycastHit2D{};
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, std::uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::Current();
    return s ? s->OverlapPoint(point, layerMask) : nullptr;
}

int Physics2D::OverlapCircle(Vector2 centre, float radius, std::uint32_t layerMask,
                             std::vector<Collider2D*>& out) {
    PhysicsSystem* s = PhysicsSystem::Current();
    if (!s) {
        out.clear();
        return 0;
    }
    return s->OverlapCircle(centre, radius, layerMask, out);
}

std::uint32_t Physics2D::MaskOf(std::initializer_list<std::string_view> layerNames) {
    PhysicsSystem* s = PhysicsSystem::Current();
    return s ? s->MaskOf(layerNames) : 0;
}

int Physics2D::LayerFromName(std::string_view name) {
    PhysicsSystem* s = PhysicsSystem::Current();
    return s ? s->LayerFromName(name) : -1;
}

}  // namespace platform
