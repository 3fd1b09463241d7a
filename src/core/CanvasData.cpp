#include "core/CanvasData.h"

#include "core/GameManager.h"
#include "core/TutorialManager.h"
#include "platform/Camera.h"

namespace game {

void CanvasData::InitializeCanvas() {
    if (IWaveDisplay* display = WavesUI.get()) {
        const GameManager* gm = GameManager::Instance();
        display->InitializeUIs(gm ? gm->waveManager.get() : nullptr);
    }
    if (StartUI) StartUI->SetActive(true);
}

void CanvasData::OnGameStart() {
    if (StartUI) StartUI->SetActive(false);
}

void CanvasData::InitializePowerupContainer() {
    IPowerupOffer* offer = powerupContainer.get();
    if (!offer) {
        // Deaths past the wave's size call again: one pending start is enough.
        if (!IsInvoking("StartNextWave")) Invoke("StartNextWave", NextWavePause);
        return;
    }
    offer->Init();
    if (auto* c = dynamic_cast<platform::Component*>(offer)) c->gameObject()->SetActive(true);
}

bool CanvasData::CallMethod(std::string_view name) {
    if (name == "StartNextWave") {
        GameManager* gm = GameManager::Instance();
        if (gm && gm->gameStarted && gm->waveManager) gm->waveManager->StartNextWave();
        return true;
    }
    return Singleton::CallMethod(name);
}

void CanvasData::ActivateTutorial(std::function<void()> k) {
    if (tutorialButton) tutorialButton->SetActive(true);
    _tutorialListeners.push_back(std::move(k));
    TutorialManager::SetTutorialIndex(TutorialManager::TutorialIndex() + 1);
}

void CanvasData::OnTutorialPressed() {
    // A listener may add another; call only those present now.
    const std::size_t n = _tutorialListeners.size();
    // The control goes away once pressed, so a second press cannot start a further wave.
    std::vector<std::function<void()>> pressed(_tutorialListeners.begin(),
                                               _tutorialListeners.begin() + static_cast<std::ptrdiff_t>(n));
    _tutorialListeners.erase(_tutorialListeners.begin(),
                             _tutorialListeners.begin() + static_cast<std::ptrdiff_t>(n));
    if (tutorialButton) tutorialButton->SetActive(false);
    for (std::function<void()>& k : pressed)
        if (k) k();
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
