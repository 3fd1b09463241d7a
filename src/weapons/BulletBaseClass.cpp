/*
 * Runs the shared life of a pooled projectile from launch to return. InitThis arms it and starts
 * the lifetime timer; a contact or that timer leads to OnKill, which stops the body, hides the
 * object and hands it to the queue of the weapon kind that fired it. isKilled limits a flight to
 * one base hit until InitThis clears it.
 */
#include "weapons/BulletBaseClass.h"

#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Rigidbody2D.h"
#include "pooling/PoolManager.h"
#include "units/CharacterHandler.h"
#include "weapons/GunsHandler.h"

namespace game {

void BulletBaseClass::InitThis(platform::Transform* targetPoint, game::GunsHandler* k,
                               CharacterHandler* refhandler, float damageAssigned) {
    isKilled = false;
    DamageAssigned = damageAssigned;
    GunsHandler = k;
    target = targetPoint;
    refHandler = refhandler;
    // Copied at launch, so the return does not depend on the firer still being there; without a
    // firer the kind of the previous launch stays.
    if (refhandler) _firedAs = refhandler->shootableType;
    Invoke("DisableBulletAfterTime", Lifetime);
}

void BulletBaseClass::ContactHit(const platform::Collision2D& collision) {
    if (isKilled) return;
    if (collision.gameObject)
        if (IDamagable* d = collision.gameObject->GetComponent<IDamagable>()) {
            // A direct hit meets the unit's armour; a blast (TrajectoryBullet2D::Explode) does not.
            const auto* unit = dynamic_cast<const CharacterHandler*>(d);
            d->TakeDamage(unit ? unit->ShotDamage(DamageAssigned) : DamageAssigned, refHandler);
        }
    OnKill();
}

void BulletBaseClass::OnContactBegin(const platform::Collision2D& collision) {
    ContactHit(collision);
}

void BulletBaseClass::OnKill() {
    isKilled = true;
    if (rb) {
        rb->SetVelocity(platform::Vector2(0));
        rb->SetAngularVelocity(0);
    }
    gameObject()->SetActive(false);
    // Left running, the timer would end the next flight early: relaunched 6 s into its 10 s, the
    // projectile would vanish 4 s later.
    CancelInvoke("DisableBulletAfterTime");
    ReturnToPool();
}

void BulletBaseClass::ReturnToPool() {
    PoolManager* pools = PoolManager::Instance();
    if (Poolable<IProjectile*>* pool = pools ? pools->PoolFor(_firedAs) : nullptr) {
        pool->Return(this);
        return;
    }
    gameObject()->SetActive(false);
}

void BulletBaseClass::DisableBulletAfterTime() {
    OnKill();
}

bool BulletBaseClass::CallMethod(std::string_view name) {
    if (name == "DisableBulletAfterTime") return DisableBulletAfterTime(), true;
    if (name == "OnKill") return OnKill(), true;
    if (name == "ReturnToPool") return ReturnToPool(), true;
    return Component::CallMethod(name);
}

}  // namespace game
