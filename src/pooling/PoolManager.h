#pragma once
// The typed pools weapons fire from: five projectile queues, three character queues and one effect
// queue, all built and filled when the manager is created. Spent projectiles come back to the
// queue they were fired from, so a queue grows only while more are in flight than it holds, and a
// projectile queue then doubles, so it reaches a battle's busiest moment in a few frames.
// Pooling sits below units and weapons, so projectiles (BulletBaseClass) and characters
// (CharacterHandler) are held through their interfaces.
#include <memory>

#include "core/Enums.h"
#include "core/Interfaces.h"
#include "core/Singleton.h"
#include "core/WeaponKinds.h"
#include "platform/Fresh.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "pooling/Poolable.h"

namespace game {

class PoolManager : public Singleton<PoolManager> {
    PLATFORM_COMPONENT(PoolManager)
public:
    static constexpr int ProjectilePoolSize = 40;
    static constexpr int CharacterPoolSize = 5;
    static constexpr int EffectPoolSize = 5;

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

    // Built at creation, each copy its own.
    platform::Fresh<std::unique_ptr<Poolable<IProjectile*>>> BulletPool;
    platform::Fresh<std::unique_ptr<Poolable<IProjectile*>>> SpaerPool;
    platform::Fresh<std::unique_ptr<Poolable<IProjectile*>>> ThrowablePool;
    platform::Fresh<std::unique_ptr<Poolable<IProjectile*>>> ArrowPool;
    platform::Fresh<std::unique_ptr<Poolable<IProjectile*>>> CanonTemplatePool;
    platform::Fresh<std::unique_ptr<Poolable<IUnit*>>> shooterCharacterPool;
    platform::Fresh<std::unique_ptr<Poolable<IUnit*>>> meleeCaracterPool;  // never built
    platform::Fresh<std::unique_ptr<Poolable<IUnit*>>> archerCharacterPool;
    platform::Fresh<std::unique_ptr<Poolable<IUnit*>>> rocketLauncherCharacterPool;
    platform::Fresh<std::unique_ptr<Poolable<platform::GameObject*>>> DeathParticlePool;
    platform::Fresh<std::unique_ptr<Poolable<platform::GameObject*>>> FireEffectPool;  // never built

    using ProjectilePool = platform::Fresh<std::unique_ptr<Poolable<IProjectile*>>>;
    // One row per projectile queue, in the order they are built: the template field content
    // fills (battle.json's "weapons" names it), the template and the queue.
    struct Queue {
        ProjectileQueue queue;
        const char* templateField;
        platform::Ref<IProjectile> PoolManager::*templ;
        ProjectilePool PoolManager::*pool;
        const char* poolField;
    };
    static const Queue Queues[5];
    // The row of a queue; a queue has one row.
    static const Queue& QueueRow(ProjectileQueue queue);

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
