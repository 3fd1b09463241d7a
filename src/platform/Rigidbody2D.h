#pragma once
// A Box2D body for its object. The body exists while the component is active and enabled (so a pooled,
// deactivated object leaves the world) and sits at the transform's world position and z rotation.
// Each fixed step a transform moved by code teleports its body; after the step the body's position
// (z kept) and rotation are written back. Settings made without a body are kept and applied when it
// is made.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Fresh.h"
#include "platform/Vector.h"

class b2Body;

namespace platform {

class PhysicsSystem;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

// A rigidbody's body in the PhysicsSystem; a copy has none until it is enabled.
struct Rigidbody2DLink {
    PhysicsSystem* _system = nullptr;
    b2Body* _body = nullptr;
    int _index = -1;
    std::uint32_t _slot = 0;
    bool _enabledNow = false;  // between our OnEnable and OnDisable
    bool _movePending = false;
    Vector2 _moveTarget{0, 0};
    Vector2 _velocityBeforeMove{0, 0};
    Vector3 _syncedPos{0, 0, 0};
    Quaternion _syncedRot{1, 0, 0, 0};
    float _syncedAngle = 0;
};

class Rigidbody2D final : public Component, protected Fresh<Rigidbody2DLink> {
    PLATFORM_COMPONENT(Rigidbody2D)
public:
    Rigidbody2D() = default;
    explicit Rigidbody2D(RigidbodyType2D type) { _def.type = type; }
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return _def.type; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return _def.type == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool kinematic) {
        SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
    }
    // An unsimulated body keeps its settings but has no contacts and is invisible to queries.
    bool simulated() const { return _def.simulated; }
    void SetSimulated(bool simulated);

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    float mass() const { return _def.mass; }
    void SetMass(float mass);
    float linearDamping() const { return _def.linearDamping; }
    void SetLinearDamping(float damping);
    bool fixedRotation() const { return _def.fixedRotation; }
    void SetFixedRotation(bool fixed);

    // The body's pose when it has one, else the transform's. Degrees for rotation.
    Vector2 position() const;
    float rotation() const;

    // Moves there during the next step (through velocity, so contacts happen on the way); a Static
    // body is simply teleported.
    void MovePosition(Vector2 position);
    // Forces last for the next step only; impulses change the velocity at once.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

    bool HasBody() const { return _body != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    friend class Collider2D;

    struct Def {
        RigidbodyType2D type = RigidbodyType2D::Dynamic;
        Vector2 velocity{0, 0};
        float angularVelocity = 0;  // degrees per second
        float mass = 1;
        float linearDamping = 0;
        bool fixedRotation = true;  // units face their way by code
        bool simulated = true;
    };

    Def _def;
};

}  // namespace platform
