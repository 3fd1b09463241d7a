/*
 * Resolves the battle's layer names against a physics system into indices and bit masks, and
 * switches off the collisions between the player's projectiles and their own side. Layers have to
 * be loaded into the physics system beforehand, because a name that is not found stays negative.
 * The sight masks are copied at lookup, so later changes to the collision pairs do not reach a
 * BattleLayers already returned.
 */
#include "content/BattleLayers.h"

#include <string>

#include "platform/Log.h"
#include "platform/Physics.h"

namespace game {

namespace {

// Layer 3 gives 8. An index outside 0 to 31, such as the -1 of a missing layer, gives an empty
// mask, because shifting by it would be undefined.
std::uint32_t Bit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

int Find(const platform::PhysicsSystem& physics, const char* name) {
    const int layer = physics.LayerFromName(name);
    if (layer < 0) platform::Log::Error(std::string("physics layers: no layer named \"") + name + "\"");
    return layer;
}

}  // namespace

std::uint32_t BattleLayers::TroopOpponents() const {
    return Bit(zombies) | Bit(enemyCastle);
}
std::uint32_t BattleLayers::ZombieOpponents() const {
    return Bit(troops) | Bit(playerCastle);
}

bool BattleLayers::Complete() const {
    return troops >= 0 && zombies >= 0 && playerCastle >= 0 && enemyCastle >= 0 && troopSensors >= 0 &&
           zombieSensors >= 0 && projectiles >= 0 && zombieProjectiles >= 0;
}

BattleLayers FindBattleLayers(const platform::PhysicsSystem& physics) {
    BattleLayers l;
    l.troops = Find(physics, "Troops");
    l.zombies = Find(physics, "Zombies");
    l.playerCastle = Find(physics, "PlayerCastle");
    l.enemyCastle = Find(physics, "EnemyCastle");
    l.troopSensors = Find(physics, "TroopSensors");
    l.zombieSensors = Find(physics, "ZombieSensors");
    l.projectiles = Find(physics, "Projectiles");
    l.zombieProjectiles = Find(physics, "ZombieProjectiles");
    l.troopSight = physics.CollisionMask(l.troopSensors);
    l.zombieSight = physics.CollisionMask(l.zombieSensors);
    return l;
}

void ConfigureBattleLayers(platform::PhysicsSystem& physics) {
    const BattleLayers l = FindBattleLayers(physics);
    // One missing layer leaves every pair as it was; Find has already logged its name.
    if (!l.Complete()) return;
    physics.SetLayersCollide(l.projectiles, l.troops, false);
    physics.SetLayersCollide(l.projectiles, l.playerCastle, false);
}

}  // namespace game
