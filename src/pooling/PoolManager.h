#pragma once
// The typed pools weapons fire from: five projectile queues, three character queues and one effect
// queue, all built and filled when the manager is created. Spent projectiles go back to the
// ObjectPoolHandler, not here, so once a queue's 20 are out every shot makes a new projectile.
// Pooling sits below units and weapons, so projectiles (BulletBaseClass) and characters
// (CharacterHandler) are held through their interfaces.
#include <memory>

#include "core/Enums.h"
#include "core/Interfaces.h"
#include "core/Singleton.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "pooling/Poolable.h"

namespace game {

class PoolManager : public Singleton<PoolManager> {
    PLATFORM_COMPONENT(PoolManager)
public:
    static constexpr int ProjectilePoolSize = 20;
    static constexpr int CharacterPoolSize = 5;
    static constexpr int EffectPoolSize = 5;

    PoolManager() = default;
    // A copy takes the templates; its pools are built at its own creation.
    PoolManager(const PoolManager& o);

    platform::Ref<IProjectile> bulletTemplate;
    platform::Ref<IProjectile> ArrowTemplate;
    platform::Ref<IProjectile> SpearTemplate;
    platform::Ref<IProjectile> Throwable;
    platform::Ref<IProjectile> CanonTemplate;
    platform::Ref<IUnit> shooterCharacter;
    platform::Ref<IUnit> meleeCaracter;
    platform::Ref<IUnit> archerCharacter;
    platform::Ref<IUnit> rocketLauncherCharacter;
    platform::Ref<platform::GameObject> deathParticleTemplate;
    platform::Ref<platform::GameObject> fireEffectTemplate;

    std::unique_ptr<Poolable<IProjectile*>> BulletPool;
    std::unique_ptr<Poolable<IProjectile*>> SpaerPool;
    std::unique_ptr<Poolable<IProjectile*>> ThrowablePool;
    std::unique_ptr<Poolable<IProjectile*>> ArrowPool;
    std::unique_ptr<Poolable<IProjectile*>> CanonTemplatePool;
    std::unique_ptr<Poolable<IUnit*>> shooterCharacterPool;
    std::unique_ptr<Poolable<IUnit*>> meleeCaracterPool;  // never built
    std::unique_ptr<Poolable<IUnit*>> archerCharacterPool;
    std::unique_ptr<Poolable<IUnit*>> rocketLauncherCharacterPool;
    std::unique_ptr<Poolable<platform::GameObject*>> DeathParticlePool;
    std::unique_ptr<Poolable<platform::GameObject*>> FireEffectPool;  // never built

    // The projectile queue a weapon of that kind fires from; nullptr (after one error line per
    // kind) when its template is missing.
    Poolable<IProjectile*>* PoolFor(WeaponType shootableType);

protected:
    void OnCreate() override;

private:
    template <class T>
    std::unique_ptr<Poolable<T*>> Build(const platform::Ref<T>& templ, int size, bool projectile);

    unsigned _warned = 0;  // WeaponType bits already reported
};

}  // namespace game
