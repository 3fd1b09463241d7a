/*
 * Gives the body one velocity at launch and leaves contact, lifetime and return to the base class.
 */
#include "weapons/GunBullet.h"

#include "platform/Rigidbody2D.h"
#include "platform/Transform.h"

namespace game {

namespace {

platform::Vector2 LaunchVelocity(const platform::Transform* self, const platform::Transform* target,
                                 float speed) {
    if (!target) return platform::Vector2(0);
    const platform::Vector3 d = target->Position() - self->Position();
    const float len = glm::length(d);
    if (len <= 0.00001f) return platform::Vector2(0);
    // A target 3 right and 4 up is 5 away, so speed 10 gives (6, 8). The distance counts z, so a
    // target at another depth yields a slower shot in the plane.
    return platform::Vector2(d.x, d.y) / len * speed;
}

}  // namespace

void GunBullet::InitThis(platform::Transform* targetPoint, game::GunsHandler* k, CharacterHandler* refhandler,
                         float damageAssigned) {
    BulletBaseClass::InitThis(targetPoint, k, refhandler, damageAssigned);
    if (rb) rb->SetVelocity(LaunchVelocity(transform(), targetPoint, Speed));
}

}  // namespace game
