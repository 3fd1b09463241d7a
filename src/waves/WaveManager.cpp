#include "waves/WaveManager.h"

#include "platform/Log.h"

namespace game {

void WaveManager::StartNextWave() {
    _waveRoutine = true;
}

void WaveManager::StopCurrentWave() {
    if (!_waveRoutine) return;
    _waveRoutine = false;
    platform::Log::Info("Wave stopped abruptly.");
}

}  // namespace game
