/*
 * Builds the typed pools when the manager is created and picks the projectile pool for a weapon
 * type. Build wraps each template in a Poolable whose factory copies it into the manager's scene;
 * taking and returning items is then done on the Poolable itself. A missing template leaves its
 * pool null, which PoolFor reports and passes on to the caller.
 */
#include "pooling/PoolManager.h"

#include <string>
#include <type_traits>
#include <vector>

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Trail.h"

namespace game {

namespace {

// For a GameObject* this plain function wins over the template below, so Build can call ObjectOf
// for either kind of template.
platform::GameObject* ObjectOf(platform::GameObject* go) {
    return go;
}
// The templates are held by interface; each is a component.
template <class I>
platform::GameObject* ObjectOf(I* item) {
    // Casts across from the interface to the Component side of the same object; null when the item
    // is not a component.
    auto* c = dynamic_cast<platform::Component*>(item);
    return c ? c->gameObject() : nullptr;
}

}  // namespace

template <class T>
std::unique_ptr<Poolable<T*>> PoolManager::Build(const platform::Ref<T>& templ, int size, bool projectile) {
    // A missing template builds no pool: there is nothing to copy.
    if (!templ) return nullptr;
    platform::Scene* scene = gameObject()->scene();
    const platform::Ref<T> source = templ;
    // The factory outlives this call, so it captures by value. The template is looked up again for
    // each copy, and once it is gone the factory yields nullptr. The scene is a plain pointer and
    // must outlive the pool.
    auto create = [scene, source]() -> T* {
        T* original = source.get();
        if (!original || !scene) return nullptr;
        platform::GameObject* from = ObjectOf(original);
        platform::GameObject* copy =
            scene->Instantiate(from, from->transform()->localPosition, from->transform()->localRotation);
        if (copy) {
            std::vector<platform::Trail*> trails;
            copy->GetComponentsInChildren(trails, true);
            // Done once per copy as it is made, not on each take.
            for (platform::Trail* t : trails) t->Prepare();
        }
        if constexpr (std::is_same_v<T, platform::GameObject>)
            return copy;
        else
            return copy ? copy->GetComponent<T>() : nullptr;
    };
    // Left empty for characters and effects. For projectiles, Poolable::Return calls it before
    // switching the object off.
    typename Poolable<T*>::Action deinit;
    if constexpr (std::is_base_of_v<IProjectile, T>)
        if (projectile)
            deinit = [](T* b) {
                if (b) b->OnPooled();
            };
    // The constructor makes `size` items right away. With 40 projectiles made and none idle, the
    // next take queues 39 more and hands out one, giving 80, then 160 the next time; the other
    // pools grow by one.
    auto pool = std::make_unique<Poolable<T*>>(size, std::move(create), typename Poolable<T*>::Action{},
                                               std::move(deinit));
    // Shots are taken every frame of a held battle; a dry queue doubles at once.
    pool->GrowInBatches(projectile);
    return pool;
}

// With every template set this makes 220 copies at once: 5 x 40 projectiles, 5 effects and 3 x 5
// characters.
void PoolManager::OnCreate() {
    Singleton::OnCreate();
    BulletPool = Build(bulletTemplate, ProjectilePoolSize, true);
    SpaerPool = Build(SpearTemplate, ProjectilePoolSize, true);
    ArrowPool = Build(ArrowTemplate, ProjectilePoolSize, true);
    ThrowablePool = Build(Throwable, ProjectilePoolSize, true);
    CanonTemplatePool = Build(CanonTemplate, ProjectilePoolSize, true);
    DeathParticlePool = Build(deathParticleTemplate, EffectPoolSize, false);
    shooterCharacterPool = Build(shooterCharacter, CharacterPoolSize, false);
    archerCharacterPool = Build(archerCharacter, CharacterPoolSize, false);
    rocketLauncherCharacterPool = Build(rocketLauncherCharacter, CharacterPoolSize, false);
}

Poolable<IProjectile*>* PoolManager::PoolFor(WeaponType shootableType) {
    Poolable<IProjectile*>* pool = nullptr;
    const char* name = "BulletPool";
    switch (shootableType) {
        case WeaponType::RocketLauncher:
            pool = CanonTemplatePool.get();
            name = "CanonTemplatePool";
            break;
        case WeaponType::Bow:
            pool = ArrowPool.get();
            name = "ArrowPool";
            break;
        case WeaponType::Grenade:
            pool = SpaerPool.get();
            name = "SpaerPool";
            break;
        case WeaponType::Stone:
            pool = ThrowablePool.get();
            name = "ThrowablePool";
            break;
        default:
            // Any type without a case of its own fires from here, so a new WeaponType needs a case
            // only if it has its own pool.
            pool = BulletPool.get();
            break;
    }
    if (!pool) {
        const int bit = static_cast<int>(shootableType);
        // Each type owns one bit: value 3 gives mask 8, so its second failure is silent. The range
        // check keeps the shift defined; a value outside 0 to 31 gets mask 0 and is logged on each
        // call.
        const unsigned mask = bit >= 0 && bit < 32 ? 1u << bit : 0u;
        if ((_warned & mask) == 0) {
            _warned |= mask;
            platform::Log::Error(std::string("PoolManager: ") + name + " has no template; weapon type " +
                                 std::to_string(bit) + " cannot fire");
        }
    }
    return pool;
}

}  // namespace game
