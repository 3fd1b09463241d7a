#pragma once
// What each weapon fires and sounds like: one row per WeaponType, read by PoolManager (which
// projectile queue a gun takes from) and audiomanager (which list of clips it plays). A new
// weapon is its WeaponType value and name (Enums.h) and one row here.
#include <cstddef>
#include <iterator>

#include "core/Enums.h"

namespace game {

// PoolManager's projectile queues, one per template field (PoolManager::Queues).
enum class ProjectileQueue : std::int32_t { Bullet, Spear, Arrow, Throwable, Canon };
// audiomanager's weapon sound lists (audiomanager::WeaponSoundLists); None plays nothing.
enum class WeaponSound : std::int32_t { None, Fire, Bow, Rocket, Blast, Throw };

struct WeaponKind {
    WeaponType type;
    ProjectileQueue queue;
    WeaponSound sound;
};

inline constexpr WeaponKind WeaponKinds[] = {
    {WeaponType::Pistol, ProjectileQueue::Bullet, WeaponSound::Fire},
    {WeaponType::RocketLauncher, ProjectileQueue::Canon, WeaponSound::Rocket},
    {WeaponType::Bow, ProjectileQueue::Arrow, WeaponSound::Bow},
    {WeaponType::Grenade, ProjectileQueue::Spear, WeaponSound::Blast},
    {WeaponType::Sniper, ProjectileQueue::Bullet, WeaponSound::Fire},
    {WeaponType::CrossBow, ProjectileQueue::Bullet, WeaponSound::Bow},
    {WeaponType::Stone, ProjectileQueue::Throwable, WeaponSound::Throw},
};

constexpr bool RowPerWeapon() {
    if (std::size(WeaponKinds) != std::size(WeaponTypeNames)) return false;
    for (std::size_t i = 0; i < std::size(WeaponKinds); ++i)
        if (static_cast<std::size_t>(WeaponKinds[i].type) != i) return false;
    return true;
}
static_assert(RowPerWeapon(), "one row per WeaponType, in the enum's order");

// A number no row has fires plain bullets and makes no sound.
constexpr WeaponKind KindOf(WeaponType type) {
    for (const WeaponKind& k : WeaponKinds)
        if (k.type == type) return k;
    return {type, ProjectileQueue::Bullet, WeaponSound::None};
}

}  // namespace game
