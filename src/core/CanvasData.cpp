/*
 * Switches the battle's screens and effects: start screen, wave display, powerup offer, tutorial
 * and coins. Most pieces are optional and tested before use, so a canvas without one skips that
 * step. Between waves, InitializePowerupContainer either shows the offer or schedules
 * "StartNextWave" by name, which comes back through CallMethod; the name must be spelt the same in
 * both.
 */
#include "core/CanvasData.h"

#include <memory>

#include "core/GameManager.h"
#include "core/TutorialManager.h"
#include "platform/Camera.h"
#include "platform/Log.h"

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
    // The offer is known only by its interface; the cast finds the object to show. An offer that
    // is no component is still initialised but has nothing to switch on.
    auto* panel = dynamic_cast<platform::Component*>(offer);
    // Already up: a late death of the same wave changes nothing.
    if (panel && panel->gameObject()->activeInHierarchy()) return;
    if (offer) {
        offer->Init();
        if (offer->OfferSize() > 0) {
            if (panel) panel->gameObject()->SetActive(true);
            return;
        }
        platform::Log::Warning("the powerup offer has nothing to offer; the next wave starts on its own");
    }
    // One pending start is enough.
    if (!IsInvoking("StartNextWave")) Invoke("StartNextWave", NextWavePause);
}

bool CanvasData::CallMethod(std::string_view name) {
    if (name == "StartNextWave") {
        GameManager* gm = GameManager::Instance();
        // Tested when the pause is over, not when it began, as the battle may have ended
        // meanwhile.
        if (gm && gm->gameStarted && gm->waveManager) gm->waveManager->StartNextWave();
        return true;
    }
    return Singleton::CallMethod(name);
}

void CanvasData::ActivateTutorial(std::function<void()> k) {
    TutorialManager::SetTutorialIndex(TutorialManager::TutorialIndex() + 1);
    if (!tutorialButton) {
        // Nothing to press: waiting would stall the battle.
        platform::Log::Warning("ActivateTutorial: no tutorial control; starting at once");
        if (k) k();
        return;
    }
    if (StartUI) StartUI->SetActive(false);
    if (tutorialPanel) tutorialPanel->SetActive(true);
    tutorialButton->gameObject()->SetActive(true);
    // Pressed once: the control goes, so a second press cannot start a further wave.
    auto token = std::make_shared<platform::EventToken>();
    platform::Ref<CanvasData> self(this);
    *token = tutorialButton->onClick.AddListener(
        [self, token, k = std::move(k)] {
            if (!self) return;
            if (self->tutorialButton) {
                self->tutorialButton->onClick.RemoveListener(*token);
                self->tutorialButton->gameObject()->SetActive(false);
            }
            if (self->tutorialPanel) self->tutorialPanel->SetActive(false);
            if (k) k();
        },
        this);
}

bool CanvasData::TutorialShowing() const {
    return tutorialButton && tutorialButton->gameObject()->activeInHierarchy();
}

void CanvasData::PlayCoin(const platform::Vector3& worldpos) {
    if (!CoinParticle) return;
    const GameManager* gm = GameManager::Instance();
    // The game manager's camera comes first; the main camera stands in when there is none.
    platform::Camera* cam = gm && gm->mainCam ? gm->mainCam.get() : platform::Camera::main();
    if (!cam) return;
    const platform::Vector3 screen = cam->WorldToScreenPoint(worldpos);
    CoinParticle->Play(platform::Vector2(screen.x, screen.y));
}

}  // namespace game
