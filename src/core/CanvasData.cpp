#include "core/CanvasData.h"

#include "core/GameManager.h"
#include "core/TutorialManager.h"
#include "platform/Camera.h"

namespace game {

void CanvasData::InitializeCanvas() {
    if (StartUI) StartUI->SetActive(true);
}

void CanvasData::OnGameStart() {
    if (StartUI) StartUI->SetActive(false);
}

void CanvasData::ActivateTutorial(std::function<void()> k) {
    if (tutorialButton) tutorialButton->SetActive(true);
    _tutorialListeners.push_back(std::move(k));
    TutorialManager::SetTutorialIndex(TutorialManager::TutorialIndex() + 1);
}

void CanvasData::OnTutorialPressed() {
    // A listener may add another; call only those present now.
    const std::size_t n = _tutorialListeners.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::function<void()> k = _tutorialListeners[i];
        if (k) k();
    }
}

void CanvasData::PlayCoin(const platform::Vector3& worldpos) {
    if (!CoinParticle) return;
    const GameManager* gm = GameManager::Instance();
    platform::Camera* cam = gm && gm->mainCam ? gm->mainCam.get() : platform::Camera::main();
    if (!cam) return;
    const platform::Vector3 screen = cam->WorldToScreenPoint(worldpos);
    CoinParticle->Play(platform::Vector2(screen.x, screen.y));
}

}  // namespace game
