#pragma once
// The battle's screen hub: the panels and controls the battle flow opens and closes. The panels of
// higher folders are held through their interfaces (core/Interfaces.h); the concrete class is named
// beside each.
#include <functional>
#include <string_view>

#include "core/Interfaces.h"
#include "core/Singleton.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/UIParticles.h"
#include "platform/Vector.h"

namespace game {

class CanvasData : public Singleton<CanvasData> {
    PLATFORM_COMPONENT(CanvasData)
public:
    // A cleared wave with no offer to choose from starts the next one after this pause.
    static constexpr float NextWavePause = 2.f;

    platform::Ref<IPowerupOffer> powerupContainer;  // PowerUpContainer
    platform::Ref<IBattleClock> battleClock;        // BattleClock: stands still while the offer is open
    platform::Ref<ITroopLoader> TroopDeck;          // TroopLoader: the card bar
    platform::Ref<platform::GameObject> StartUI;
    platform::Ref<platform::GameObject> UpgradeUI;  // the permanent upgrades, inside the start panel
    platform::Ref<platform::Button> StartButton;    // wired to StartBattle by the level's builder
    platform::Ref<platform::Button> MapButton;      // opens the level map over the start panel
    platform::Ref<IResultPanel> FailPanel;          // game::FailPanel
    platform::Ref<IResultPanel> WinPanel;           // game::WinPanel
    platform::Ref<IWaveDisplay> WavesUI;            // WaveUImanager
    // The coin burst, on the screen; one effect shared by every kill.
    platform::Ref<platform::UIParticles> CoinParticle;
    platform::Ref<platform::Button> tutorialButton;
    // The screen the tutorial control sits on, shown and hidden with it; may be absent.
    platform::Ref<platform::GameObject> tutorialPanel;
    // The moment a troop card is unlocked, over the start panel, and its closing control.
    platform::Ref<platform::GameObject> unlockPanel;
    platform::Ref<platform::Button> unlockButton;

    // Binds the wave display to the game manager's wave manager, then shows the start panel.
    void InitializeCanvas();
    void OnGameStart();  // hides the start panel
    // A wave is cleared: fills the offer and shows it. Its purchase starts the next wave; without an
    // offer panel, or with nothing to offer, the next wave starts after NextWavePause instead.
    void InitializePowerupContainer();
    // Shows the tutorial control alone (the start panel goes); its press runs `k` once and hides it.
    // The tutorial index rises at once.
    void ActivateTutorial(std::function<void()> k);
    bool TutorialShowing() const;
    bool UnlockShowing() const { return unlockPanel && unlockPanel->activeInHierarchy(); }
    // Plays the burst where a zombie died (a world point, seen through the game manager's camera).
    void PlayCoin(const platform::Vector3& worldpos);

    bool CallMethod(std::string_view name) override;
};

}  // namespace game
