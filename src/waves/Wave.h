#pragma once
// One row of a level's wave table, copied by value.

namespace game {

struct Wave {
    int numberOfZombies = 0;       // spawned in the wave, and the deaths that clear it
    int zombieLevel = 0;           // given to each zombie
    float spawnDelta = 0;          // seconds between spawns, and after the last one before the wave is over
    int difficultyMultiplier = 0;  // kept in the table; nothing reads it
    int delayBeforeStart = 0;      // whole seconds from the wave's start to its first spawn
    // What it spawns: an entry of the level's CharacterHandlerPool::enemyKinds, or -1 for the
    // unified zombie dressed as the chapter's Melee skin.
    int enemyKind = -1;
    // Every mixEvery-th zombie of the wave (the mixEvery-th, the 2 x mixEvery-th, ...) is of kind
    // mixKind instead, at the same level; 0 mixes nothing in.
    int mixKind = -1;
    int mixEvery = 0;

    // spawnDelta = baseSpawnRate - waveNumber x spawnRateDecreaseFactor, kept within [0.1, baseSpawnRate].
    // The schedule never calls it: table rows play as authored.
    void InitWave(int waveNumber, float baseSpawnRate, float spawnRateDecreaseFactor);
};

}  // namespace game
