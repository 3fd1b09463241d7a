#include "waves/Wave.h"

#include <algorithm>

namespace game {

void Wave::InitWave(int waveNumber, float baseSpawnRate, float spawnRateDecreaseFactor) {
    const float delta = baseSpawnRate - static_cast<float>(waveNumber) * spawnRateDecreaseFactor;
    // Not std::clamp: a base rate below 0.1 must still give the base rate, not undefined behaviour.
    spawnDelta = std::min(std::max(delta, 0.1f), baseSpawnRate);
}

}  // namespace game
