#pragma once
// The wave display of the HUD: the label k/N (the wave being played, from the moment it starts) and
// the bar that fills as the current wave spawns.
#include <string>

#include "core/Interfaces.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Text.h"
#include "presentation/CustomImageSlider.h"

namespace game {

class WaveUImanager : public platform::Component, public IWaveDisplay {
    PLATFORM_COMPONENT(WaveUImanager)
public:
    // The wave manager lives in a higher folder: it is reached through its interface.
    platform::Ref<IWaves> wavemanager;
    platform::Ref<game::CustomImageSlider> CustomImageSlider;
    platform::Ref<platform::Text> WavesText;

    // Binds the display to `k` and shows its first state; null leaves it unbound.
    void InitializeUIs(IWaves* k) override;
    void RefreshUIs();
    void OnWavesOver();
    void OnWaveProgressed();

private:
    void Unbind();
};

}  // namespace game
