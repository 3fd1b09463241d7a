#pragma once
// The battle's physics layers, by name, and the pairs the battle needs kept apart on top of
// content/physics.json.
#include <cstdint>

namespace platform {
class PhysicsSystem;
}

namespace game {

struct BattleLayers {
    int troops = -1, zombies = -1, playerCastle = -1, enemyCastle = -1, sensors = -1, projectiles = -1;

    // Who each side fights: the units and the castle of the other side.
    std::uint32_t TroopOpponents() const;
    std::uint32_t ZombieOpponents() const;
    bool Complete() const;
};

// Looks the layers up by name; a missing one gets one error line and stays -1.
BattleLayers FindBattleLayers(const platform::PhysicsSystem& physics);

// Only the player's side shoots, and units must neither shoot nor see their own side: projectiles
// stop touching troops and the player's castle, and sight stops seeing troops. Zombies fight by
// contact and never look, so nothing of theirs is lost.
void ConfigureBattleLayers(platform::PhysicsSystem& physics);

}  // namespace game
