/*
 * Keeps the wave label and bar current by listening to two events of the bound wave manager.
 * Progress moves the bar alone, while the end of a wave resets the bar and rewrites the label.
 */
#include "presentation/WaveUImanager.h"

#include "platform/Event.h"

namespace game {

void WaveUImanager::InitializeUIs(IWaves* k) {
    // Comes first so that binding the same manager twice does not register the handlers twice.
    Unbind();
    wavemanager = k;
    if (!k) return;
    k->GetOnWaveOver().Add<&WaveUImanager::OnWavesOver>(this);
    k->GetOnWaveProgressed().Add<&WaveUImanager::OnWaveProgressed>(this);
    // The events report only later changes, so the first state is drawn here.
    RefreshUIs();
}

void WaveUImanager::RefreshUIs() {
    // The wave index counts from 0: index 0 of 5 waves reads "1/5".
    if (CustomImageSlider) CustomImageSlider->setfillamount(0);
    IWaves* waves = wavemanager.get();
    if (WavesText && waves)
        WavesText->text =
            std::to_string(waves->CurrentWave() + 1) + "/" + std::to_string(waves->WavesCount());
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
    }
    wavemanager = nullptr;
}

}  // namespace game
