#pragma once
// Shapes for 2D physics. A collider rides on the Rigidbody2D of its own object or of the nearest parent
// that has an enabled one; without any it gets a static body of its own that follows its transform.
// Sizes scale with the transform's lossy scale (circles by the larger of |x| and |y|) and follow it
// as it changes. The fixture is placed relative to its body when it is made: a child collider moved
// relative to its rigidbody afterwards needs a disable/enable to follow.
// The layer comes from the object's `layer` when the collider is enabled; call RefreshFilter() after
// changing it at run time.
//
// A query trigger is a trigger kept out of Box2D's world: the physics asks the world what overlaps it
// instead. For a big circle over a dense crowd (a unit's sight) that is far cheaper, as Box2D keeps
// a contact for every body inside a sensor and walks the body's whole contact list for each new pair
// near it. It raises the same OnTriggerEnter/Exit on both sides, with these differences: what comes
// in, or goes out by moving away, is found at the trigger's next refresh (right after the step that
// follows its enabling, then every PhysicsSystem::QueryTriggerPeriod steps, each trigger on its own
// step); what leaves because either side is disabled or destroyed leaves at once, as with fixtures;
// no query finds it, and it sees no other query trigger.
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Fresh.h"
#include "platform/Ref.h"
#include "platform/Vector.h"

class b2Body;
class b2Fixture;

namespace platform {

class PhysicsSystem;
class Rigidbody2D;

// A collider's fixture in the PhysicsSystem; a copy has none until it is enabled.
struct Collider2DLink {
    PhysicsSystem* _system = nullptr;
    b2Body* _body = nullptr;  // the body the fixture is on
    b2Fixture* _fixture = nullptr;
    Ref<Rigidbody2D> _rigidbody;
    bool _ownBody = false;  // _body is a static body made for this collider alone
    int _index = -1;
    std::uint32_t _slot = 0;
    std::uint64_t _serial = 0;
    Vector2 _builtScale{0, 0};
    Vector3 _syncedPos{0, 0, 0};  // own body only
    Quaternion _syncedRot{1, 0, 0, 0};
    // A query trigger: its place in the system's list, the step of the cycle it refreshes on, and
    // the colliders inside it now.
    int _queryIndex = -1;
    std::uint32_t _queryPhase = 0;
    bool _queryDue = false;
    std::vector<Handle> _inside;
};

class Collider2D : public Component, protected Fresh<Collider2DLink> {
    PLATFORM_ABSTRACT_COMPONENT(Collider2D)
public:
    ~Collider2D() override;

    bool isTrigger() const { return _isTrigger; }
    // Remakes the fixture: a touching pair ends and begins again as the new kind.
    void SetIsTrigger(bool trigger);
    // Only for triggers (see above); changing it while enabled ends what is inside, like SetIsTrigger.
    bool isQueryTrigger() const { return _queryTrigger; }
    void SetQueryTrigger(bool query);
    // Room for n colliders inside a query trigger, so the first crowd it meets needs no more memory.
    void ReserveInside(std::size_t n) { _inside.reserve(n); }
    Vector2 offset() const { return _offset; }
    void SetOffset(Vector2 offset);

    // The rigidbody this collider rides on (nullptr when it has a static body of its own or none).
    Rigidbody2D* attachedRigidbody() const;
    bool OverlapPoint(Vector2 worldPoint) const;
    void RefreshFilter();
    bool HasFixture() const { return _fixture != nullptr; }

protected:
    enum class Shape { Circle, Box };
    explicit Collider2D(Shape shape) : _shape(shape) {}
    Collider2D(const Collider2D&) = default;

    void OnEnable() final;
    void OnDisable() final;
    void Reshape();

    Shape _shape;
    bool _isTrigger = false;
    bool _queryTrigger = false;
    Vector2 _offset{0, 0};
    float _radius = 0.5f;
    Vector2 _size{1, 1};

private:
    friend class PhysicsSystem;
};

class CircleCollider2D final : public Collider2D {
    PLATFORM_COMPONENT(CircleCollider2D)
public:
    CircleCollider2D() : Collider2D(Shape::Circle) {}
    explicit CircleCollider2D(float radius) : Collider2D(Shape::Circle) { _radius = radius; }

    float radius() const { return _radius; }
    void SetRadius(float radius);
};

class BoxCollider2D final : public Collider2D {
    PLATFORM_COMPONENT(BoxCollider2D)
public:
    BoxCollider2D() : Collider2D(Shape::Box) {}
    explicit BoxCollider2D(Vector2 size) : Collider2D(Shape::Box) { _size = size; }

    Vector2 size() const { return _size; }
    void SetSize(Vector2 size);
};

}  // namespace platform
