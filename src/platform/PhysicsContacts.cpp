// Contacts and triggers: recorded while Box2D steps, delivered to the components after it.
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/PhysicsBox2D.h"
#include "platform/Rigidbody2D.h"

namespace platform {

using namespace box2d;

// Runs inside the step, and also outside it when a fixture or body is destroyed. It keeps handles,
// not pointers, because either side may be gone by delivery.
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
    // Copied now because hooks run after the solver has changed the velocities. A body with a
    // pending move shows the temporary velocity that carries it to its target.
    e.velA = V(fa->GetBody()->GetLinearVelocity());
    e.velB = V(fb->GetBody()->GetLinearVelocity());
    // Sensors produce no contact points and an end has none left, so point and normal stay zero
    // for both.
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
    // A nested call from a hook returns here; the outer loop rereads the size and reaches the
    // events it added.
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
    // The first side's hooks may have destroyed either collider.
    if (!Object::IsAlive(e.a) || !Object::IsAlive(e.b)) return;
    DeliverSide(e.b, e.a, e.rbB, e.rbA, e, false);
}

void PhysicsSystem::DeliverSide(Handle self, Handle other, Handle selfRb, Handle otherRb,
                                const ContactEvent& e, bool sideA) {
    auto* me = static_cast<Collider2D*>(Object::Resolve(self));
    auto* them = static_cast<Collider2D*>(Object::Resolve(other));
    GameObject* go = me->gameObject();
    // A side being destroyed is not told, but the other side still hears the end through its own
    // call.
    if (!go || go->IsDestroying() || !them->gameObject()) return;
    Collision2D col;
    if (!e.trigger) {
        col.collider = them;
        col.otherCollider = me;
        col.gameObject = them->gameObject();
        col.rigidbody = static_cast<Rigidbody2D*>(Object::Resolve(otherRb));
        col.point = e.point;
        // The recorded normal points from a to b, while each side wants it pointing towards
        // itself. With a on the left and normal (1, 0), a is told (-1, 0) and b (1, 0).
        col.normal = sideA ? -e.normal : e.normal;
        col.relativeVelocity = sideA ? e.velB - e.velA : e.velA - e.velB;
    }
    Notify(go, self, other, e.begin, e.trigger, col);
    if (!Object::IsAlive(self) || !Object::IsAlive(other)) return;
    auto* rb = static_cast<Rigidbody2D*>(Object::Resolve(selfRb));
    // Only when the rigidbody sits on a different object; otherwise the same components would hear
    // the event twice.
    if (rb && rb->gameObject() && rb->gameObject() != me->gameObject() && !rb->gameObject()->IsDestroying())
        Notify(rb->gameObject(), self, other, e.begin, e.trigger, col);
}

void PhysicsSystem::Notify(GameObject* go, Handle self, Handle other, bool begin, bool trigger,
                           const Collision2D& col) {
    // Taken before any hook runs, since `go` itself may be destroyed by one and could not be asked
    // afterwards.
    const Handle goHandle = go->handle();
    auto* them = static_cast<Collider2D*>(Object::Resolve(other));
    // By index: a hook may add components.
    const Component::FrameHook wanted = trigger ? Component::TriggerHook : Component::ContactHook;
    // The size is read again each round, so a component added by a hook can hear this event too.
    for (std::size_t i = 0; i < go->Components().size(); ++i) {
        Component* c = go->Components()[i].get();
        if (!c->Hears(wanted)) continue;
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

}  // namespace platform
