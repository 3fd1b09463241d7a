#pragma once
// A self-moving straight projectile outside the pools: flies along its direction, hurts what it
// touches and destroys itself.
#include "platform/Component.h"
#include "platform/Vector.h"

namespace game {

class Bullet : public platform::Component {
    PLATFORM_COMPONENT(Bullet)
public:
    float hitDamage = 0;
    platform::Vector3 direction{0, 0, 0};
    float speed = 0;

    void SetDirection(platform::Vector3 direction, float speed, float a_damageCount);
    // The contact: damages what it touched (no attacker), then the bullet is gone.
    void Hit(platform::GameObject* other);
    void OnContactBegin(const platform::Collision2D& collision) override;

protected:
    void OnUpdate() override;
};

}  // namespace game
