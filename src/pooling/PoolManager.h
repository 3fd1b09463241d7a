#pragma once
// The typed pools weapons fire from: five projectile queues, three character queues and one effect
// queue, all built and filled when the manager is created. Spent projectiles go back to the
// ObjectPoolHandler, not here, so once a queue's 20 are out every shot makes a new projectile.
#include <memory>

#include "core/Enums.h"
#include "core/Singleton.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "pooling/Poolable.h"

namespace game {

class BulletBaseClass;
class CharacterHandler;

class PoolManager : public Singleton<PoolManager> {
    PLATFORM_COMPONENT(PoolManager)
public:
    static constexpr int ProjectilePoolSize = 20;
    static constexpr int CharacterPoolSize = 5;
    static constexpr int EffectPoolSize = 5;

    PoolManager() = default;
    // A copy takes the templates; its pools are built at its own creation.
    PoolManager(const PoolManager& o);

    platform::Ref<BulletBaseClass> bulletTemplate;
    platform::Ref<BulletBaseClass> ArrowTemplate;
    platform::Ref<BulletBaseClass> SpearTemplate;
    platform::Ref<BulletBaseClass> Throwable;
    platform::Ref<BulletBaseClass> CanonTemplate;
    platform::Ref<CharacterHandler> shooterCharacter;
    platform::Ref<CharacterHandler> meleeCaracter;
    platform::Ref<CharacterHandler> archerCharacter;
    platform::Ref<CharacterHandler> rocketLauncherCharacter;
    platform::Ref<platform::GameObject> deathParticleTemplate;
    platform::Ref<platform::GameObject> fireEffectTemplate;

    std::unique_ptr<Poolable<BulletBaseClass*>> BulletPool;
    std::unique_ptr<Poolable<BulletBaseClass*>> SpaerPool;
    std::unique_ptr<Poolable<BulletBaseClass*>> ThrowablePool;
    std::unique_ptr<Poolable<BulletBaseClass*>> ArrowPool;
    std::unique_ptr<Poolable<BulletBaseClass*>> CanonTemplatePool;
    std::unique_ptr<Poolable<CharacterHandler*>> shooterCharacterPool;
    std::unique_ptr<Poolable<CharacterHandler*>> meleeCaracterPool;  // never built
    std::unique_ptr<Poolable<CharacterHandler*>> archerCharacterPool;
    std::unique_ptr<Poolable<CharacterHandler*>> rocketLauncherCharacterPool;
    std::unique_ptr<Poolable<platform::GameObject*>> DeathParticlePool;
    std::unique_ptr<Poolable<platform::GameObject*>> FireEffectPool;  // never built

    // The projectile queue a weapon of that kind fires from; nullptr (after one error line per
    // kind) when its template is missing.
    Poolable<BulletBaseClass*>* PoolFor(WeaponType shootableType);

protected:
    void OnCreate() override;

private:
    template <class T>
    std::unique_ptr<Poolable<T*>> Build(const platform::Ref<T>& templ, int size, bool projectile);

    unsigned _warned = 0;  // WeaponType bits already reported
};

}  // namespace game
