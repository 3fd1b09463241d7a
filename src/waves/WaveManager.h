#pragma once
// Plays the level's wave table: one wave at a time, its zombies placed one by one on the spawn line
// after the wave's start delay. Deaths are counted per wave; a cleared wave ends the one-wave
// powerups and opens the between-wave offer, whose choice starts the next wave.
#include <vector>

#include "core/CharacterEvent.h"
#include "core/Interfaces.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Transform.h"
#include "platform/Vector.h"
#include "waves/Wave.h"

namespace game {

class WaveManager : public platform::Component, public IWaves {
    PLATFORM_COMPONENT(WaveManager)
public:
    platform::Ref<platform::Transform> centerPoint;  // middle of the spawn line
    float spawnRadius = 10;                          // half the spawn line's length
    std::vector<Wave> waves;
    float baseSpawnRate = 1;  // for Wave::InitWave; the schedule does not read it
    bool startWaveOnStart = false;
    int currentWaveIndex = 0;  // the next wave to start; rises when a wave's spawning is over
    int Zombies_KilledThisWave = 0;
    Wave lastWaveCached;
    // The spawn routine started last; 0 for none. Cleared only by StopCurrentWave.
    platform::RoutineId waveRoutine = 0;
    platform::Event<> OnWaveOver;        // a wave's spawning is over
    platform::Event<> OnWaveProgressed;  // a zombie spawns, before it is counted
    platform::Event<> OnWaveStarted;     // a wave has started (its delay begins)

    void StartNextWave() override;
    // Counts one death of the battle's zombies; `killedZombie` is not looked at.
    void CheckWaveStatus(CharacterHandler* killedZombie);
    void StopCurrentWave() override;

    int WavesCount() const override { return static_cast<int>(waves.size()); }
    int CurrentWave() const override { return currentWaveIndex; }
    int ZombiesCountThisWave() const { return lastWaveCached.numberOfZombies; }
    int ZombiesSpawnedThisWave() const { return _zombiesSpawnedThisWave; }
    // Spawned / size of the wave started last; 0 during a wave of 0 zombies.
    float WaveProgress() const override;
    platform::Event<>& GetOnWaveOver() override { return OnWaveOver; }
    platform::Event<>& GetOnWaveProgressed() override { return OnWaveProgressed; }
    platform::Event<>& GetOnWaveStarted() override { return OnWaveStarted; }

    // Waves started (the one being played), and waves whose deaths reached their size (once each).
    int WavesStarted() const override { return _wavesStarted; }
    int WavesCleared() const { return _wavesCleared; }

protected:
    void OnStart() override;

private:
    platform::Routine SpawnWave(Wave wave, int row);
    // The one-wave powerups end and the offer opens.
    void WaveCleared();
    platform::Vector2 GetRandomPointOnLine(platform::Vector2 center, float halfLineLength) const;

    int _zombiesSpawnedThisWave = 0;
    int _nextRow = 0;  // the row after the one started last
    int _wavesStarted = 0;
    int _wavesCleared = 0;
    bool _clearedThisWave = false;
};

}  // namespace game
