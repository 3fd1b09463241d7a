#pragma once
// Where our physics meets Box2D, shared by the physics files and included by nothing else: vector
// conversions, the z angle of a rotation, body types, and the callbacks Box2D calls in the step.
#include <box2d/box2d.h>

#include <cmath>

#include "platform/Physics.h"
#include "platform/Rigidbody2D.h"

namespace platform::box2d {

inline b2Vec2 B(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 V(const b2Vec2& v) {
    return {v.x, v.y};
}

// Rotation about z of a world rotation, in radians; tilts about x or y are ignored.
inline float ZAngle(const Quaternion& q) {
    const Vector3 right = q * Vector3(1, 0, 0);
    return std::atan2(right.y, right.x);
}

inline b2BodyType ToB2(RigidbodyType2D t) {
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

inline bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Box2D asserts on degenerate polygons; a shape this small is as good as none.
inline constexpr float MinExtent = 0.001f;

}  // namespace platform::box2d

namespace platform {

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

}  // namespace platform
