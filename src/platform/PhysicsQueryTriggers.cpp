// Query triggers (Collider2D.h): triggers that ask the world what is inside them instead of being
// fixtures in it. Their events go through the same recording and delivery as Box2D's.
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/PhysicsBox2D.h"
#include "platform/Rigidbody2D.h"
#include "platform/SlotList.h"
#include "platform/Transform.h"

namespace platform {

using namespace box2d;

namespace {

template <class F>
class Finder final : public b2QueryCallback {
public:
    explicit Finder(F& f) : _f(f) {}
    bool ReportFixture(b2Fixture* f) override {
        _f(f);
        return true;
    }

private:
    F& _f;
};

}  // namespace

void PhysicsSystem::AddQueryTrigger(Collider2D* q) {
    SlotAdd(_queryTriggers, q, &Collider2D::_queryIndex);
    q->_queryPhase = _nextPhase++ % QueryTriggerPeriod;
    q->_queryDue = true;  // a unit that appears among others sees them at once
    q->_inside.clear();
}

void PhysicsSystem::RemoveQueryTrigger(Collider2D* q) {
    SlotRemove(_queryTriggers, q, &Collider2D::_queryIndex);
    const Rigidbody2D* rb = NearestRigidbody(q);
    const Handle body = rb ? rb->handle() : Handle{};
    for (Handle h : q->_inside)
        if (auto* other = static_cast<Collider2D*>(Object::Resolve(h)))
            RecordQueryTrigger(q, body, other, false);
    q->_inside.clear();
    // A new scene starts the refresh rhythm afresh, so a level plays the same whatever came before.
    if (_queryTriggers.empty()) _queryStep = _nextPhase = 0;
}

void PhysicsSystem::LeaveQueryTriggers(const Collider2D* c) {
    if (_queryTriggers.empty() || !c->_fixture) return;
    const std::uint32_t category = c->_fixture->GetFilterData().categoryBits;
    const Handle h = c->handle();
    for (Collider2D* q : _queryTriggers) {
        if (!((_masks[static_cast<std::size_t>(ValidLayer(q->gameObject()))] >> category) & 1u)) continue;
        auto& inside = q->_inside;
        for (std::size_t i = 0; i < inside.size(); ++i) {
            if (inside[i] != h) continue;
            inside[i] = inside.back();
            inside.pop_back();
            const Rigidbody2D* rb = NearestRigidbody(q);
            RecordQueryTrigger(q, rb ? rb->handle() : Handle{}, c, false);
            break;
        }
    }
}

void PhysicsSystem::RecordQueryTrigger(const Collider2D* q, Handle qBody, const Collider2D* other,
                                       bool begin) {
    ContactEvent e;
    e.a = q->handle();
    e.b = other->handle();
    e.rbA = qBody;
    if (const Rigidbody2D* rb = other->_rigidbody.get()) e.rbB = rb->handle();
    e.begin = begin;
    e.trigger = true;
    _events.push_back(e);
}

void PhysicsSystem::RefreshQueryTriggers() {
    ++_queryStep;
    // By index: nothing here runs hooks, so the list stays as it is.
    for (Collider2D* q : _queryTriggers) {
        if (!q->_queryDue && (_queryStep + q->_queryPhase) % QueryTriggerPeriod != 0) continue;
        q->_queryDue = false;
        RefreshQueryTrigger(q);
    }
}

void PhysicsSystem::RefreshQueryTrigger(Collider2D* q) {
    if (_stamps.size() < _slots.size()) _stamps.resize(_slots.capacity(), 0);
    if (++_stampTick == 0) {
        std::fill(_stamps.begin(), _stamps.end(), 0u);
        _stampTick = 1;
    }
    const std::uint32_t tick = _stampTick;

    // The shape where the transform has it now, in world space.
    Transform* t = q->transform();
    const Vector3 scale = t->LossyScale();
    const Vector3 centre = t->TransformPoint(Vector3(q->_offset, 0));
    b2CircleShape circle;
    b2PolygonShape box;
    const b2Shape* shape = &circle;
    b2Transform xf;
    if (q->_shape == Collider2D::Shape::Circle) {
        circle.m_radius = std::max(q->_radius * std::max(std::abs(scale.x), std::abs(scale.y)), 0.f);
        xf.Set({centre.x, centre.y}, 0);
    } else {
        box.SetAsBox(std::max(q->_size.x * std::abs(scale.x) * 0.5f, MinExtent),
                     std::max(q->_size.y * std::abs(scale.y) * 0.5f, MinExtent));
        shape = &box;
        xf.Set({centre.x, centre.y}, ZAngle(t->Rotation()));
    }
    if (!Finite(centre)) return;

    // As Box2D pairs them: never on one body, at least one side dynamic, both layers willing.
    const Rigidbody2D* rb = NearestRigidbody(q);
    const b2Body* own = rb ? rb->_body : nullptr;
    const bool ownDynamic = own && own->GetType() == b2_dynamicBody && own->IsEnabled();
    const Handle ownHandle = rb ? rb->handle() : Handle{};
    const std::uint32_t mask = _masks[static_cast<std::size_t>(ValidLayer(q->gameObject()))];
    const bool round = shape == &circle;
    auto pairs = [&](const b2Fixture* f) {
        const b2Body* body = f->GetBody();
        if (body == own || !((mask >> f->GetFilterData().categoryBits) & 1u)) return false;
        if (!ownDynamic && body->GetType() != b2_dynamicBody) return false;
        if (!body->IsEnabled()) return false;
        const b2Shape* other = f->GetShape();
        if (round && other->GetType() == b2Shape::e_circle) {
            // Circle against circle, the common case, without the general distance algorithm.
            const auto* c = static_cast<const b2CircleShape*>(other);
            const b2Vec2 d = b2Mul(body->GetTransform(), c->m_p) - xf.p;
            const float reach = circle.m_radius + c->m_radius;
            return b2Dot(d, d) < reach * reach;
        }
        return b2TestOverlap(shape, 0, other, 0, xf, body->GetTransform());
    };

    // Those inside: still there?
    auto& inside = q->_inside;
    for (std::size_t i = 0; i < inside.size();) {
        auto* other = static_cast<Collider2D*>(Object::Resolve(inside[i]));
        if (other && other->_fixture && pairs(other->_fixture)) {
            _stamps[other->_slot] = tick;
            ++i;
            continue;
        }
        if (other) RecordQueryTrigger(q, ownHandle, other, false);
        inside[i] = inside.back();
        inside.pop_back();
    }

    // Who else has come in?
    b2AABB aabb;
    shape->ComputeAABB(&aabb, xf, 0);
    auto consider = [&](b2Fixture* f) {
        // The layer test first: in a crowd most of what the box finds is on the trigger's own team,
        // and it reads only the fixture Box2D has just handed over.
        if (!((mask >> f->GetFilterData().categoryBits) & 1u)) return;
        const std::uintptr_t slot = f->GetUserData().pointer;
        if (slot >= _stamps.size() || _stamps[slot] == tick || !pairs(f)) return;
        const Collider2D* other = ColliderOf(f);
        if (!other) return;
        _stamps[slot] = tick;
        inside.push_back(other->handle());
        RecordQueryTrigger(q, ownHandle, other, true);
    };
    Finder<decltype(consider)> finder(consider);
    _world->QueryAABB(&finder, aabb);
}

}  // namespace platform
