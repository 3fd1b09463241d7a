#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "core/Interfaces.h"
#include "core/Singleton.h"
#include "platform/GameObject.h"
#include "platform/UIParticles.h"
#include "platform/Vector.h"

namespace game {

// The battle's screen hub. The panels of higher folders are held through their interfaces
// (core/Interfaces.h); the concrete class is named beside each.
class CanvasData : public Singleton<CanvasData> {
    PLATFORM_COMPONENT(CanvasData)
public:
    platform::Ref<IPowerupOffer> powerupContainer;  // PowerUpContainer
    platform::Ref<platform::GameObject> StartUI;
    platform::Ref<IResultPanel> FailPanel;  // game::FailPanel
    platform::Ref<IResultPanel> WinPanel;   // game::WinPanel
    platform::Ref<IWaveDisplay> WavesUI;    // WaveUImanager
    platform::Ref<platform::GameObject> tutorialButton;

    // Binds the wave display to the game manager's wave manager, then shows the start panel.
    void InitializeCanvas();
    void OnGameStart();  // hides the start panel
    // Fills the offer, then shows its object; its choice starts the next wave. A level without an
    // offer panel starts the next wave itself after NextWavePause, so a battle never stalls.
    void InitializePowerupContainer();
    static constexpr float NextWavePause = 2.f;
    // Shows the tutorial control; its press runs `k`. The tutorial index rises at once.
    void ActivateTutorial(std::function<void()> k);
    // The tutorial control's press.
    void OnTutorialPressed();
    bool TutorialShowing() const { return !_tutorialListeners.empty(); }

    // The coin burst, on the screen; one effect shared by every kill.
    platform::Ref<platform::UIParticles> CoinParticle;
    // Plays the burst where a zombie died (a world point, seen through the game manager's camera).
    void PlayCoin(const platform::Vector3& worldpos);

    bool CallMethod(std::string_view name) override;

private:
    std::vector<std::function<void()>> _tutorialListeners;
};

}  // namespace game
