#include "presentation/WaveUImanager.h"

#include <algorithm>

#include "platform/Event.h"

namespace game {

void WaveUImanager::InitializeUIs(IWaves* k) {
    Unbind();
    wavemanager = k;
    if (!k) return;
    k->GetOnWaveOver().Add<&WaveUImanager::OnWavesOver>(this);
    k->GetOnWaveProgressed().Add<&WaveUImanager::OnWaveProgressed>(this);
    k->GetOnWaveStarted().Add<&WaveUImanager::RefreshUIs>(this);
    RefreshUIs();
}

void WaveUImanager::RefreshUIs() {
    if (CustomImageSlider) CustomImageSlider->setfillamount(0);
    IWaves* waves = wavemanager.get();
    // The wave being played, from the moment it starts coming (the first before the battle).
    if (WavesText && waves) {
        const int count = waves->WavesCount();
        const int playing = std::clamp(waves->WavesStarted(), 1, std::max(count, 1));
        WavesText->text = std::to_string(playing) + "/" + std::to_string(count);
    }
}

void WaveUImanager::OnWavesOver() {
    RefreshUIs();
}

void WaveUImanager::OnWaveProgressed() {
    if (CustomImageSlider && wavemanager) CustomImageSlider->setfillamount(wavemanager->WaveProgress());
}

// A second binding must not leave the first manager calling in as well.
void WaveUImanager::Unbind() {
    if (IWaves* old = wavemanager.get()) {
        old->GetOnWaveOver().Remove<&WaveUImanager::OnWavesOver>(this);
        old->GetOnWaveProgressed().Remove<&WaveUImanager::OnWaveProgressed>(this);
        old->GetOnWaveStarted().Remove<&WaveUImanager::RefreshUIs>(this);
    }
    wavemanager = nullptr;
}

}  // namespace game
