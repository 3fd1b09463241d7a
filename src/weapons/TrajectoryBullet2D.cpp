/*
 * Places the projectile by elapsed time: InitThis fixes both ends of the arc and the start time,
 * and OnUpdate computes the point for the current moment. Coming near the end, a plain shot's
 * contact or the lifetime timer leads to OnKill, which hides the projectile, sets off the blast of
 * an explosive one and delays the return to the pool. From then until the next launch isKilled
 * makes updates, contacts and further kills do nothing.
 */
#include "weapons/TrajectoryBullet2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/ParticleEffect.h"
#include "platform/Physics.h"
#include "platform/Rigidbody2D.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/Trail.h"
#include "platform/Transform.h"
#include "units/CharacterHandler.h"
#include "weapons/GunsHandler.h"

namespace game {

using platform::Vector2;
using platform::Vector3;

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float RadToDeg = 57.29577951308232f;

// Below this the journey has no length to share out: the flight ends where it starts.
constexpr float MinJourney = 0.00001f;

}  // namespace

Vector2 TrajectoryBullet2D::ArcPoint(Vector2 start, Vector2 end, float height, float p) {
    const float q = std::clamp(p, 0.f, 1.f);
    // From (0, 0) to (8, 0) with height 1, p = 0.5 gives (4, 1), the top of the arc. The clamp
    // holds the straight part; the sine uses p as it came.
    return {start.x + (end.x - start.x) * q, start.y + (end.y - start.y) * q + std::sin(p * Pi) * height};
}

void TrajectoryBullet2D::InitThis(platform::Transform* targetPoint, game::GunsHandler* k,
                                  CharacterHandler* refhandler, float damageAssigned) {
    if (bulletSprite) bulletSprite->SetEnabled(true);
    if (trailRenderer) trailRenderer->SetEnabled(true);
    // Must come before the OnKill call below: a reused projectile still has isKilled set, and
    // OnKill would return at once without handing it back.
    BulletBaseClass::InitThis(targetPoint, k, refhandler, damageAssigned);

    const Vector3 here = transform()->Position();
    if (rb) {
        Vector2 v(0);
        if (targetPoint) {
            const Vector3 d = targetPoint->Position() - here;
            const float len = glm::length(d);
            if (len > 0.00001f) v = Vector2(d.x, d.y) / len * LaunchSpeed;
        }
        rb->SetVelocity(v);
    }
    startPosition = Vector2(here.x, here.y);
    targetPosition = targetPoint ? Vector2(targetPoint->Position()) : startPosition;
    startTime = platform::Time::time();
    journeyLength = glm::distance(startPosition, targetPosition);
    previousPosition = startPosition;
    // OnUpdate divides by journeyLength, so a journey of no length ends here; an explosive one
    // still blasts on the spot.
    if (journeyLength <= MinJourney) OnKill();
}

void TrajectoryBullet2D::OnUpdate() {
    if (isKilled) return;
    // With speed 10 and a journey of 5, 0.25 s after launch gives p = 0.5.
    const float p = (platform::Time::time() - startTime) * speed / journeyLength;
    const Vector2 at = ArcPoint(startPosition, targetPosition, arcHeight, p);
    // The nose follows the step just made, so it tilts along the arc instead of pointing straight
    // at the target.
    const float heading = std::atan2(at.y - previousPosition.y, at.x - previousPosition.x) * RadToDeg;
    transform()->SetRotation(platform::QuaternionFromEuler(Vector3(0, 0, heading)));
    transform()->SetPosition(Vector3(at, 0));
    previousPosition = at;
    if (glm::distance(at, targetPosition) <= ArrivalDistance) OnKill();
}

void TrajectoryBullet2D::OnContactBegin(const platform::Collision2D& collision) {
    if (isExplosiveBullet) return;
    ContactHit(collision);
}

void TrajectoryBullet2D::OnKill() {
    if (isKilled) return;
    // Set before the blast, so that damage leading back here finds the flight over and cannot
    // explode it twice.
    isKilled = true;
    if (rb) {
        rb->SetVelocity(Vector2(0));
        rb->SetAngularVelocity(0);
    }
    if (bulletSprite) bulletSprite->SetEnabled(false);
    if (trailRenderer) trailRenderer->SetEnabled(false);
    if (isExplosiveBullet) Explode();
    CancelInvoke("DisableBulletAfterTime");
    // Stays active and unseen while its blast plays, then goes back to its queue.
    Invoke("ReturnToPool", HandBackDelay);
}

void TrajectoryBullet2D::Explode() {
    if (explosiveParticle) explosiveParticle->Play();
    const CharacterHandler* owner = GunsHandler ? GunsHandler->characterHandler.get() : nullptr;
    if (!owner) return;  // no owner, no opponents to tell apart
    static std::vector<platform::Collider2D*> hits;
    const Vector3 here = transform()->Position();
    platform::Physics2D::OverlapCircle(Vector2(here.x, here.y), explosionRadius, owner->opponentLayerMask,
                                       hits);
    // Damage can end a battle or kill units, whose hooks may start another blast: work on a copy.
    const std::vector<platform::Collider2D*> victims = hits;
    for (platform::Collider2D* c : victims)
        if (IDamagable* d = c->gameObject()->GetComponent<IDamagable>())
            d->TakeDamage(DamageAssigned, nullptr);
}

}  // namespace game
