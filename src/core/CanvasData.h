#pragma once
#include <functional>
#include <vector>

#include "core/Singleton.h"
#include "platform/GameObject.h"
#include "platform/UIParticles.h"
#include "platform/Vector.h"
#include "presentation/FailPanel.h"
#include "presentation/WinPanel.h"

namespace game {

// Completed by the canvas and tutorial work.
class CanvasData : public Singleton<CanvasData> {
    PLATFORM_COMPONENT(CanvasData)
public:
    CanvasData() = default;
    CanvasData(const CanvasData& o)
        : Singleton(o),
          StartUI(o.StartUI),
          FailPanel(o.FailPanel),
          WinPanel(o.WinPanel),
          tutorialButton(o.tutorialButton),
          CoinParticle(o.CoinParticle) {}

    platform::Ref<platform::GameObject> StartUI;
    platform::Ref<game::FailPanel> FailPanel;
    platform::Ref<game::WinPanel> WinPanel;
    platform::Ref<platform::GameObject> tutorialButton;

    void InitializeCanvas();  // shows the start panel
    void OnGameStart();       // hides it
    // Shows the tutorial control; its press runs `k`. The tutorial index rises at once.
    void ActivateTutorial(std::function<void()> k);
    // The tutorial control's press.
    void OnTutorialPressed();
    bool TutorialShowing() const { return !_tutorialListeners.empty(); }

    // The coin burst, on the screen; one effect shared by every kill.
    platform::Ref<platform::UIParticles> CoinParticle;
    // Plays the burst where a zombie died (a world point, seen through the game manager's camera).
    void PlayCoin(const platform::Vector3& worldpos);

private:
    std::vector<std::function<void()>> _tutorialListeners;  // a copy starts unwired
};

}  // namespace game
