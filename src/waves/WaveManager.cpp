#include "waves/WaveManager.h"

#include <algorithm>
#include <string>

#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "units/CharacterHandler.h"
#include "waves/CharacterHandlerPool.h"

namespace game {

using platform::Log;
using platform::Vector2;
using platform::Vector3;

void WaveManager::OnStart() {
    if (GameManager* gm = GameManager::Instance()) gm->OnZombiesDied.Add<&WaveManager::CheckWaveStatus>(this);
    if (startWaveOnStart) StartNextWave();
}

void WaveManager::StartNextWave() {
    // A wave cleared before its spawning is over has not moved the index yet: the next one is still
    // the row after it, never the same row again.
    const int row = std::max(currentWaveIndex, _nextRow);
    if (row < 0 || row >= WavesCount()) {
        Log::Info("All waves completed!");
        return;
    }
    Zombies_KilledThisWave = 0;
    _zombiesSpawnedThisWave = 0;
    lastWaveCached = waves[static_cast<std::size_t>(row)];
    _nextRow = row + 1;
    ++_wavesStarted;
    _clearedThisWave = false;
    waveRoutine = StartRoutine(SpawnWave(lastWaveCached, row));
    OnWaveStarted.Raise();
}

platform::Routine WaveManager::SpawnWave(Wave wave, int row) {
    co_await platform::WaitSeconds{static_cast<float>(wave.delayBeforeStart)};
    for (int i = 0; i < wave.numberOfZombies; ++i) {
        // Read anew for each zombie: the line may move during a wave.
        const Vector3 center = (centerPoint ? centerPoint.get() : transform())->Position();
        const float x = GetRandomPointOnLine(Vector2(center.x, center.y), spawnRadius).x;
        CharacterHandlerPool* pool = CharacterHandlerPool::Instance();
        const int kind = wave.mixEvery > 0 && (i + 1) % wave.mixEvery == 0 ? wave.mixKind : wave.enemyKind;
        // The pool has said why it has none; this spawn is skipped and the wave goes on.
        CharacterHandler* zombie = !pool      ? nullptr
                                   : kind < 0 ? pool->GetOrInstantiateEnemy(0, CharacterType::Melee)
                                              : pool->GetOrInstantiateKind(kind);
        if (zombie) {
            zombie->transform()->SetPosition(Vector3(x, center.y, 0));
            zombie->transform()->SetRotation(platform::Quaternion(1, 0, 0, 0));
            zombie->InitCharacter(wave.zombieLevel);
            OnWaveProgressed.Raise();
            ++_zombiesSpawnedThisWave;
        }
        co_await platform::WaitSeconds{wave.spawnDelta};
    }
    OnWaveOver.Raise();
    currentWaveIndex = std::max(currentWaveIndex, row + 1);
    Log::Info("Wave " + std::to_string(currentWaveIndex) + " is over!");
    // A wave that brought nothing to kill (none in its row, or none the pool could give) would
    // otherwise wait for good for deaths that cannot come.
    if (row + 1 == _nextRow && _zombiesSpawnedThisWave == 0 && !_clearedThisWave) WaveCleared();
}

void WaveManager::CheckWaveStatus(CharacterHandler* /*killedZombie*/) {
    ++Zombies_KilledThisWave;
    // Greater or equal: every further death in the same wave opens the offer again.
    if (Zombies_KilledThisWave < lastWaveCached.numberOfZombies) return;
    WaveCleared();
}

void WaveManager::WaveCleared() {
    if (GameManager* manager = GameManager::Instance()) {
        manager->doubleCoinPowerup = false;
        manager->doubleDamagePowerup = false;
    }
    if (_wavesStarted > 0 && !_clearedThisWave) {
        _clearedThisWave = true;
        ++_wavesCleared;
    }
    // A decided battle offers nothing: the offer would stand behind (or stop the clock before) the
    // result panel.
    const GameManager* gm = GameManager::Instance();
    if (gm && gm->Decided()) return;
    if (CanvasData* canvas = CanvasData::Instance()) canvas->InitializePowerupContainer();
}

void WaveManager::StopCurrentWave() {
    if (!waveRoutine) return;
    StopRoutine(waveRoutine);
    waveRoutine = 0;
    Log::Detail("Wave stopped abruptly.");
}

float WaveManager::WaveProgress() const {
    const int size = lastWaveCached.numberOfZombies;
    return size > 0 ? static_cast<float>(_zombiesSpawnedThisWave) / static_cast<float>(size) : 0.f;
}

Vector2 WaveManager::GetRandomPointOnLine(Vector2 center, float halfLineLength) const {
    return {platform::Random::Range(center.x - halfLineLength, center.x + halfLineLength), center.y};
}

}  // namespace game
