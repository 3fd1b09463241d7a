#pragma once
#include "platform/Component.h"

namespace game {

// Completed by the waves work.
class WaveManager : public platform::Component {
    PLATFORM_COMPONENT(WaveManager)
public:
    void StartNextWave();
    // Logs "Wave stopped abruptly." when a wave had been started.
    void StopCurrentWave();

private:
    bool _waveRoutine = false;  // stands for the spawn routine's handle
};

}  // namespace game
