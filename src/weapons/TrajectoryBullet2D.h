#pragma once
// The arcing projectile: placed every frame on a sine arc from its launch point to where the target
// stood at launch. A plain one hits what it touches on the way; an explosive one ignores contacts
// and, when the arc ends, damages every opponent collider within its radius. Either way it then
// stays hidden for 3 s (the effect plays) before going back to its pool.
#include "platform/ParticleEffect.h"
#include "platform/Ref.h"
#include "platform/SpriteRenderer.h"
#include "platform/Vector.h"
#include "weapons/BulletBaseClass.h"

namespace game {

class TrajectoryBullet2D : public BulletBaseClass {
    PLATFORM_COMPONENT(TrajectoryBullet2D)
public:
    static constexpr float LaunchSpeed = 8.f;
    static constexpr float HandBackDelay = 3.f;
    static constexpr float ArrivalDistance = 0.1f;

    bool isExplosiveBullet = false;
    platform::Ref<platform::ParticleEffect> explosiveParticle;
    float explosionRadius = 1;
    platform::Ref<platform::SpriteRenderer> bulletSprite;
    platform::Vector2 previousPosition{0, 0};
    float speed = 10;
    float arcHeight = 1;
    platform::Vector2 startPosition{0, 0};
    platform::Vector2 targetPosition{0, 0};
    float journeyLength = 0;
    float startTime = 0;

    void InitThis(platform::Transform* targetPoint, game::GunsHandler* k, CharacterHandler* refhandler,
                  float DamageAssigned) override;
    void OnKill() override;
    void OnContactBegin(const platform::Collision2D& collision) override;

    // The arc at share p of the journey (not clamped), as the flight places it.
    static platform::Vector2 ArcPoint(platform::Vector2 start, platform::Vector2 end, float arcHeight,
                                      float p);

protected:
    void OnUpdate() override;

private:
    void Explode();
};

}  // namespace game
