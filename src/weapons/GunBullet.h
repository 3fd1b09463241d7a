#pragma once
// The straight projectile: launched towards its target at 10 units per second, then left to the
// physics; it does not steer.
#include "weapons/BulletBaseClass.h"

namespace game {

class GunBullet : public BulletBaseClass {
    PLATFORM_COMPONENT(GunBullet)
public:
    static constexpr float Speed = 10.f;

    GunBullet() = default;

    void InitThis(platform::Transform* targetPoint, game::GunsHandler* k, CharacterHandler* refhandler,
                  float DamageAssigned) override;
};

}  // namespace game
