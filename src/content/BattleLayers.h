#pragma once
// The battle's physics layers, by name, and the pairs the battle needs kept apart on top of
// content/physics.json.
#include <cstdint>

namespace platform {
class PhysicsSystem;
}

namespace game {

struct BattleLayers {
    int troops = -1, zombies = -1, playerCastle = -1, enemyCastle = -1, projectiles = -1;
    int zombieProjectiles = -1;  // what zombies throw: it hits troops and the player's castle
    // Each side's sight, and the layers it sees (none: that side is built without sight).
    int troopSensors = -1, zombieSensors = -1;
    std::uint32_t troopSight = 0, zombieSight = 0;

    // Who each side fights: the units and the castle of the other side.
    std::uint32_t TroopOpponents() const;
    std::uint32_t ZombieOpponents() const;
    bool Complete() const;
};

// Looks the layers up by name; a missing one gets one error line and stays -1.
BattleLayers FindBattleLayers(const platform::PhysicsSystem& physics);

// Units must not shoot their own side: the player's projectiles stop touching troops and the player's
// castle (the zombies' have a layer of their own). Which side each sight sees is content/physics.json's.
void ConfigureBattleLayers(platform::PhysicsSystem& physics);

}  // namespace game
