#pragma once
#include "core/Interfaces.h"
#include "platform/Component.h"
#include "platform/Event.h"

namespace game {

// Completed by the waves work.
class WaveManager : public platform::Component, public IWaves {
    PLATFORM_COMPONENT(WaveManager)
public:
    platform::Event<> OnWaveOver;
    platform::Event<> OnWaveProgressed;

    void StartNextWave() override;
    // Logs "Wave stopped abruptly." when a wave had been started.
    void StopCurrentWave() override;
    int WavesCount() const override { return 0; }
    int CurrentWave() const override { return 0; }
    float WaveProgress() const override { return 0; }
    platform::Event<>& GetOnWaveOver() override { return OnWaveOver; }
    platform::Event<>& GetOnWaveProgressed() override { return OnWaveProgressed; }

private:
    bool _waveRoutine = false;  // stands for the spawn routine's handle
};

}  // namespace game
