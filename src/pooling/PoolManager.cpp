/*
 * Copies template objects into reusable pools when the manager is created, then picks the
 * projectile pool a weapon type fires from. Queues ties each projectile queue to its template and
 * pool fields, so building and lookup walk the same table. Build wraps a template in a factory
 * that Poolable calls at once to fill itself and again when it runs dry. Without a template the
 * pool stays null, which PoolFor reports and passes on to its caller.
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

platform::GameObject* ObjectOf(platform::GameObject* go) {
    return go;
}
// The templates are held by interface; each is a component.
template <class I>
platform::GameObject* ObjectOf(I* item) {
    // The interface need not derive from Component, so this casts across to the object's other
    // base; the result is null when the item is not a component.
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
    auto create = [scene, source]() -> T* {
        T* original = source.get();
        if (!original || !scene) return nullptr;
        platform::GameObject* from = ObjectOf(original);
        platform::GameObject* copy =
            scene->Instantiate(from, from->transform()->localPosition, from->transform()->localRotation);
        if (copy) {
            std::vector<platform::Trail*> trails;
            copy->GetComponentsInChildren(trails, true);
            for (platform::Trail* t : trails) t->Prepare();
        }
        if constexpr (std::is_same_v<T, platform::GameObject>)
            return copy;
        else
            return copy ? copy->GetComponent<T>() : nullptr;
    };
    typename Poolable<T*>::Action deinit;
    // The compile-time test keeps the OnPooled call out of instantiations whose type is not a
    // projectile. Poolable::Return runs this action first, before the object is deactivated and
    // unparented.
    if constexpr (std::is_base_of_v<IProjectile, T>)
        if (projectile)
            deinit = [](T* b) {
                if (b) b->OnPooled();
            };
    // The constructor already fills the pool by calling create `size` times. Later, with batches
    // on, a take that finds all 40 projectiles in flight makes 39 idle ones plus the one handed
    // out, 80 in total.
    auto pool = std::make_unique<Poolable<T*>>(size, std::move(create), typename Poolable<T*>::Action{},
                                               std::move(deinit));
    // Shots are taken every frame of a held battle; a dry queue doubles at once.
    pool->GrowInBatches(projectile);
    return pool;
}

const PoolManager::Queue PoolManager::Queues[5] = {
    {ProjectileQueue::Bullet, "bulletTemplate", &PoolManager::bulletTemplate, &PoolManager::BulletPool,
     "BulletPool"},
    {ProjectileQueue::Spear, "SpearTemplate", &PoolManager::SpearTemplate, &PoolManager::SpaerPool,
     "SpaerPool"},
    {ProjectileQueue::Arrow, "ArrowTemplate", &PoolManager::ArrowTemplate, &PoolManager::ArrowPool,
     "ArrowPool"},
    {ProjectileQueue::Throwable, "Throwable", &PoolManager::Throwable, &PoolManager::ThrowablePool,
     "ThrowablePool"},
    {ProjectileQueue::Canon, "CanonTemplate", &PoolManager::CanonTemplate, &PoolManager::CanonTemplatePool,
     "CanonTemplatePool"},
};

const PoolManager::Queue& PoolManager::QueueRow(ProjectileQueue queue) {
    for (const Queue& q : Queues)
        if (q.queue == queue) return q;
    return Queues[0];
}

void PoolManager::OnCreate() {
    Singleton::OnCreate();
    for (const Queue& q : Queues) this->*q.pool = Build(this->*q.templ, ProjectilePoolSize, true);
    DeathParticlePool = Build(deathParticleTemplate, EffectPoolSize, false);
    shooterCharacterPool = Build(shooterCharacter, CharacterPoolSize, false);
    archerCharacterPool = Build(archerCharacter, CharacterPoolSize, false);
    rocketLauncherCharacterPool = Build(rocketLauncherCharacter, CharacterPoolSize, false);
}

Poolable<IProjectile*>* PoolManager::PoolFor(WeaponType shootableType) {
    const Queue& row = QueueRow(KindOf(shootableType).queue);
    Poolable<IProjectile*>* pool = (this->*row.pool).get();
    const char* name = row.poolField;
    if (!pool) {
        const int bit = static_cast<int>(shootableType);
        // One bit per weapon type: type 3 gives 1 << 3 = 8, so its second failure stays silent. A
        // value outside 0..31 gets mask 0, which never counts as reported, so it is logged on each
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
