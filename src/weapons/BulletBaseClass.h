#pragma once
// A pooled projectile: knows its target, the gun that fired it, its owner and its damage. It hits
// the first collider it touches, ends itself 10 s after launch, and goes back to the PoolManager
// queue it was fired from when its flight ends, so the next shot takes it again instead of making a
// new one (handed to ObjectPoolHandler, nothing would ever take it out: a long battle would grow
// by one projectile a shot).
#include <string_view>

#include "core/Interfaces.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Rigidbody2D.h"
#include "platform/Trail.h"
#include "platform/Transform.h"

namespace game {

class CharacterHandler;
class GunsHandler;

class BulletBaseClass : public platform::Component, public IProjectile {
    PLATFORM_ABSTRACT_COMPONENT(BulletBaseClass)
public:
    static constexpr float Lifetime = 10.f;

    platform::Ref<platform::Transform> target;
    platform::Ref<game::GunsHandler> GunsHandler;
    platform::Ref<platform::Rigidbody2D> rb;
    float DamageAssigned = 0;
    bool isKilled = false;
    platform::Ref<platform::Trail> trailRenderer;
    platform::Ref<CharacterHandler> refHandler;

    virtual void InitThis(platform::Transform* targetPoint, game::GunsHandler* k,
                          CharacterHandler* refhandler, float DamageAssigned);
    virtual void OnKill();
    virtual void DisableBulletAfterTime();
    // Back into the queue of the weapon kind that fired it (just switched off without one).
    void ReturnToPool();
    void OnContactBegin(const platform::Collision2D& collision) override;
    void OnPooled() override {}

    bool CallMethod(std::string_view name) override;

protected:
    BulletBaseClass() = default;
    BulletBaseClass(const BulletBaseClass&) = default;

    // The base hit: damage what was touched (with the firer as attacker), then end the flight.
    void ContactHit(const platform::Collision2D& collision);

private:
    WeaponType _firedAs = WeaponType::Pistol;  // chooses the queue it goes back to
};

}  // namespace game
