#pragma once
// 2D physics on Box2D 2.4: a zero-gravity world (the field is seen from above), 32 named layers with a
// collision matrix, contact and trigger events, and point, ray and circle queries.
// PhysicsSystem is the world; the components (Rigidbody2D, Collider2D) are in their own files.
//
// Hazards worth knowing:
// - Contacts and triggers are recorded during the step and delivered after it, so every hook may
//   create, move, disable or destroy bodies. A pair begins in the first step that finds it overlapping.
// - Box2D only makes contacts where at least one side is a Dynamic body: Static–Static,
//   Static–Kinematic and Kinematic–Kinematic pairs never touch, sensors included. Anything that has
//   to hit a castle or a gate (projectiles too) wants a Dynamic Rigidbody2D.
// - When a collider leaves while touching (disabled, its object deactivated or destroyed), the end is
//   delivered at once, while both sides still exist: to the side that stays, and to the leaving side
//   too unless it is being destroyed. An end whose other side is already gone is dropped.
// - Hooks go to every component of the collider's object, enabled or not, and also to the components
//   of its rigidbody's object when that is a different (parent) object.
// - Box2D's filter bits are 16 wide, so a fixture's filter carries its layer index and our own contact
//   filter reads the 32x32 matrix; masks in queries are 32-bit layer masks (bit i = layer i).
// - Query triggers (Collider2D.h) are not in Box2D's world: their entries and their leavings by
//   distance come at their refresh, up to QueryTriggerPeriod steps late; queries do not see them.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IdPool.h"
#include "platform/Object.h"
#include "platform/System.h"
#include "platform/Vector.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Contact;
class b2Shape;

namespace platform {

class Collider2D;
class Rigidbody2D;
class GameObject;

inline constexpr int LayerCount = 32;
inline constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;

// What one side of a touching pair is told about the other.
struct Collision2D {
    Collider2D* collider = nullptr;       // the other
    Collider2D* otherCollider = nullptr;  // ours
    GameObject* gameObject = nullptr;     // the other's
    Rigidbody2D* rigidbody = nullptr;     // the other's, if it has one
    Vector2 point{0, 0};                  // mean of the contact points (zero for an end)
    Vector2 normal{0, 0};                 // from the other towards us (zero for an end)
    Vector2 relativeVelocity{0, 0};       // the other's velocity minus ours
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point{0, 0};
    Vector2 normal{0, 0};
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

// Fixed-step order: NavSystem (-20) drives velocities, then PhysicsSystem (-10) steps the world and
// delivers its events; game systems that want the results of the step use an order above -10.
class PhysicsSystem final : public System {
public:
    static constexpr int Order = -10;
    static constexpr int VelocityIterations = 8;
    static constexpr int PositionIterations = 3;
    // Steps between two refreshes of one query trigger: 0.1 s at the fixed 1/60 s.
    static constexpr int QueryTriggerPeriod = 6;

    PhysicsSystem();
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The current engine's physics, or nullptr (components then keep their settings and do nothing).
    static PhysicsSystem* Current();

    // Layers. Until a file is loaded: layer 0 is "Default", the rest are unnamed, and all collide.
    // A broken file logs one error line (file and JSON path) and changes nothing.
    bool LoadLayers(const std::string& path);
    int LayerFromName(std::string_view name) const;  // -1 if unknown
    std::string_view LayerName(int layer) const;     // "" if unnamed or out of range
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    std::uint32_t CollisionMask(int layer) const;  // the layers `layer` collides with
    // Milliseconds Box2D's own step took last time, by its own timer: the part of a frame that is
    // Box2D's rather than ours.
    float LastWorldStepMs() const;
    // Unknown names log an error and add nothing.
    std::uint32_t MaskOf(std::initializer_list<std::string_view> layerNames) const;

    // Queries see the world as of the last step (plus bodies created since). Triggers count while
    // queriesHitTriggers is set. A ray that starts inside a shape does not hit that shape.
    bool queriesHitTriggers = true;
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                         float distance = std::numeric_limits<float>::infinity(),
                         std::uint32_t layerMask = AllLayers);
    // The collider under `point`: of several, the one nearest the camera (smallest z), then the most
    // recently enabled.
    Collider2D* OverlapPoint(Vector2 point, std::uint32_t layerMask = AllLayers);
    // Every collider whose shape overlaps the circle; `out` is cleared first. Returns out.size().
    int OverlapCircle(Vector2 centre, float radius, std::uint32_t layerMask, std::vector<Collider2D*>& out);

    void OnFixedStep(float dt) override;

    bool IsStepping() const { return _stepping; }
    int BodyCount() const;
    int RigidbodyCount() const { return static_cast<int>(_bodies.size()); }
    int ColliderCount() const { return static_cast<int>(_colliders.size()); }
    int QueryTriggerCount() const { return static_cast<int>(_queryTriggers.size()); }

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    class Callbacks;

    struct ContactEvent {
        Handle a, b;      // colliders
        Handle rbA, rbB;  // their rigidbodies when recorded
        bool begin = false;
        bool trigger = false;
        Vector2 point{0, 0};
        Vector2 normal{0, 0};  // from a towards b
        Vector2 velA{0, 0}, velB{0, 0};
    };

    // Called by the components; the callers Flush() when it is safe to run hooks.
    void AddBody(Rigidbody2D* rb);
    void RemoveBody(Rigidbody2D* rb, bool reattachColliders);
    void AddCollider(Collider2D* c);
    void RemoveCollider(Collider2D* c);
    void AttachCollider(Collider2D* c, const Rigidbody2D* ignore = nullptr);
    void DetachCollider(Collider2D* c);
    void ReshapeCollider(Collider2D* c);
    void WriteShape(Collider2D* c, b2Shape* shape);
    void ApplyBodyType(Rigidbody2D* rb);
    void ApplyMass(Rigidbody2D* rb);
    // Delivers recorded events unless a step or a delivery is under way (that one picks them up).
    void Flush();

    // The closest enabled rigidbody on the collider's object or above it.
    Rigidbody2D* NearestRigidbody(const Collider2D* c, const Rigidbody2D* ignore = nullptr) const;
    void RefilterAll();
    int ValidLayer(const GameObject* obj) const;
    bool Accept(const b2Fixture* f, std::uint32_t mask) const;
    Collider2D* ColliderOf(b2Fixture* f) const;

    std::uint32_t AcquireSlot(Handle h);
    void ReleaseSlot(std::uint32_t slot);
    Handle SlotHandle(std::uintptr_t slot) const;

    void AddQueryTrigger(Collider2D* q);
    void RemoveQueryTrigger(Collider2D* q);
    // `c`'s fixture is about to go: it leaves every query trigger it is in, now.
    void LeaveQueryTriggers(const Collider2D* c);
    void RefreshQueryTriggers();
    void RefreshQueryTrigger(Collider2D* q);
    void RecordQueryTrigger(const Collider2D* q, Handle qBody, const Collider2D* other, bool begin);

    void Record(b2Contact* contact, bool begin);
    void Deliver(const ContactEvent& e);
    void DeliverSide(Handle self, Handle other, Handle selfRb, Handle otherRb, const ContactEvent& e,
                     bool sideA);
    void Notify(GameObject* go, Handle self, Handle other, bool begin, bool trigger, const Collision2D& col);

    std::unique_ptr<b2World> _world;
    std::unique_ptr<Callbacks> _callbacks;
    std::array<std::string, LayerCount> _layerNames;
    std::array<std::uint32_t, LayerCount> _masks;

    std::vector<Rigidbody2D*> _bodies;
    std::vector<Collider2D*> _colliders;
    // Box2D user data holds a slot number, never a pointer: _slots maps it to the component.
    IdPool _slotIds{2048};
    std::vector<Handle> _slots;

    std::vector<Collider2D*> _queryTriggers;
    std::vector<std::uint32_t> _stamps;  // by fixture slot: the refresh that last found it inside
    std::uint32_t _stampTick = 0;
    std::uint64_t _queryStep = 0;
    std::uint32_t _nextPhase = 0;

    std::vector<ContactEvent> _events;
    std::vector<b2Fixture*> _queryHits;
    std::vector<Collider2D*> _scratch;
    std::uint64_t _serial = 0;
    bool _stepping = false;
    bool _delivering = false;
};

// The same queries on the current engine's physics; empty answers when there is none.
class Physics2D {
public:
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                std::uint32_t layerMask = AllLayers);
    static Collider2D* OverlapPoint(Vector2 point, std::uint32_t layerMask = AllLayers);
    static int OverlapCircle(Vector2 centre, float radius, std::uint32_t layerMask,
                             std::vector<Collider2D*>& out);
    static std::uint32_t MaskOf(std::initializer_list<std::string_view> layerNames);
    static int LayerFromName(std::string_view name);
};

}  // namespace platform
