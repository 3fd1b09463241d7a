// Ray, point and circle queries, on a system and on the current engine's.
#include <algorithm>

#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/PhysicsBox2D.h"
#include "platform/Transform.h"

namespace platform {

using namespace box2d;

// categoryBits holds a layer index here, not a bit set, which is why it serves as the shift count:
// a fixture on layer 3 passes when the mask has bit 3 (value 8). Sensors also need
// queriesHitTriggers.
bool PhysicsSystem::Accept(const b2Fixture* f, std::uint32_t mask) const {
    if (!((mask >> f->GetFilterData().categoryBits) & 1u)) return false;
    return queriesHitTriggers || !f->IsSensor();
}

namespace {

// Gathers candidates without judging them. QueryAABB compares bounding boxes only, so callers must
// still apply the layer filter and an exact shape test. Returning true keeps the query going.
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

// Finds the nearest accepted fixture. The direction may have any non-zero length, since it is
// normalised and distance alone sets the reach.
RaycastHit2D PhysicsSystem::Raycast(Vector2 origin, Vector2 direction, float distance,
                                    std::uint32_t layerMask) {
    RaycastHit2D hit;
    const float len = glm::length(direction);
    // Written as negated comparisons so that NaN also ends in an empty hit; a zero direction would
    // divide by zero below.
    if (!(len > 0) || !(distance > 0)) return hit;
    const Vector2 dir = direction / len;
    // The cap keeps the end point finite when the caller passes an infinite distance.
    const float reach = std::min(distance, 1e6f);

    class Closest final : public b2RayCastCallback {
    public:
        Closest(const PhysicsSystem& s, std::uint32_t m) : _s(s), _mask(m) {}
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float at) override {
            // In Box2D, -1 means ignore this fixture and carry on with the ray unshortened, so a
            // filtered fixture never hides one behind it.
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
            // The fraction is relative to the capped reach, not to the distance asked for: 0.25 of
            // a reach of 10 gives 2.5.
            hit.distance = cb.fraction * reach;
        }
    }
    return hit;
}

// Returns the one collider under the point with the lowest z, or null if there is none.
Collider2D* PhysicsSystem::OverlapPoint(Vector2 point, std::uint32_t layerMask) {
    // _queryHits is a member shared by the overlap queries so its storage is reused; it must start
    // empty on each use.
    _queryHits.clear();
    Collector collect(_queryHits);
    b2AABB box;
    // The tiny box only finds candidates; TestPoint decides whether the point is really inside.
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
        // Lower z wins, and on equal z the higher _serial, so the result doesn't depend on the
        // order Box2D reports fixtures: z -1 beats z 0, and at the same z serial 7 beats serial 4.
        if (!best || z < bestZ || (z == bestZ && c->_serial > best->_serial)) {
            best = c;
            bestZ = z;
        }
    }
    _queryHits.clear();
    return best;
}

// Replaces the contents of out and returns its new size. The order is whatever the Box2D query
// yields, not nearest first.
int PhysicsSystem::OverlapCircle(Vector2 centre, float radius, std::uint32_t layerMask,
                                 std::vector<Collider2D*>& out) {
    out.clear();
    // Rejects negative and NaN radii, after out has been emptied; a radius of 0 is allowed.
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
    // The circle's centre is already in world space, so it takes the identity transform, while
    // each fixture's shape is local to its body and needs the body's transform.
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
        // Without a current system the caller's vector must still be emptied, or old results would
        // remain beside a count of 0.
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
