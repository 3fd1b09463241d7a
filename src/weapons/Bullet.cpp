/*
 * Moves a projectile by its own transform each frame and ends it at the first contact, whether or
 * not what it touched can take damage.
 */
#include "weapons/Bullet.h"

#include "core/Interfaces.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace game {

void Bullet::SetDirection(platform::Vector3 dir, float s, float a_damageCount) {
    direction = dir;
    speed = s;
    hitDamage = a_damageCount;
}

void Bullet::OnUpdate() {
    // The direction is used at its given length: (1, 0, 0) at speed 10 covers 0.2 units in a 0.02
    // s frame, (2, 0, 0) twice that.
    transform()->Translate(direction * speed * platform::Time::deltaTime());
}

void Bullet::Hit(platform::GameObject* other) {
    if (other)
        if (IDamagable* d = other->GetComponent<IDamagable>()) {
            d->TakeDamage(hitDamage, nullptr);
            gameObject()->SetActive(false);
        }
    platform::Destroy(gameObject());
}

void Bullet::OnContactBegin(const platform::Collision2D& collision) {
    Hit(collision.gameObject);
}

}  // namespace game
