/*
 * Pauses and resumes the battle clock together with the pause screen, and routes the pause keys
 * and the screen's controls. Restarting and going to the start screen both need the screen open
 * and set _leaving, after which pausing and resuming are refused. A restart also leaves a marker
 * object, which the next level's menu finds in OnUpdate and answers by starting the battle.
 */
#include "presentation/PauseMenu.h"

#include "core/GameManager.h"
#include "core/init.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Services.h"

namespace game {

bool PauseMenu::IsOpen() const {
    return screen && screen->activeSelf();
}

bool PauseMenu::CanPause() const {
    const GameManager* gm = GameManager::Instance();
    return !_leaving && clock && gm && gm->gameStarted && gm->battleOutcome == 0;
}

void PauseMenu::Pause() {
    if (IsOpen() || !CanPause()) return;
    clock->Pause();
    if (screen) screen->SetActive(true);
}

void PauseMenu::Resume() {
    if (!IsOpen() || _leaving) return;
    if (settings) settings->Close();
    screen->SetActive(false);
    if (clock) clock->Resume();
}

void PauseMenu::PauseKey() {
    if (_leaving) return;
    // The innermost layer goes first: with the settings open over the pause screen, one press
    // closes them and the next resumes.
    if (settings && settings->IsOpen()) {
        settings->Close();
    } else if (map && map->IsOpen()) {
        map->Close();
    } else if (IsOpen()) {
        Resume();
    } else if (CanPause()) {
        Pause();
    } else {
        platform::SystemBack();
    }
}

void PauseMenu::OpenSettings() {
    if (IsOpen() && !_leaving && settings) settings->Open();
}

void PauseMenu::RestartLevel() {
    if (!IsOpen() || _leaving) return;
    init* start = init::instance();
    platform::Engine* engine = platform::Engine::Current();
    if (!start || !engine) return;
    _leaving = true;
    // The marker lives in the persistent scene to outlast the level's own, and the static
    // reference lets the next menu find it.
    _restartMarker = engine->PersistentScene().CreateObject("RestartLevel");
    start->retrylevel();
}

void PauseMenu::QuitToStartScreen() {
    if (!IsOpen() || _leaving) return;
    init* start = init::instance();
    if (!start) return;
    _leaving = true;
    start->retrylevel();
}

void PauseMenu::QuitGame() {
    if (!IsOpen() || !platform::CanQuitProgram()) return;
    if (platform::Engine* engine = platform::Engine::Current()) engine->quitRequested = true;
}

void PauseMenu::OnUpdate() {
    // The menu that made the marker has _leaving set and skips it, so the battle being left is not
    // started again. The marker is dropped before StartBattle, so one restart starts one battle.
    if (_restartMarker && !_leaving) {
        GameManager* gm = GameManager::Instance();
        if (gm && !gm->gameStarted && gm->battleOutcome == 0) {
            platform::Destroy(_restartMarker.get());
            _restartMarker = nullptr;
            platform::Audio::Current().PlayOneShot("waveStart");
            gm->StartBattle();
        }
    }
    // Never the other way: a player coming back finds the game waiting for them.
    if (platform::Input::focusLost()) Pause();
}

bool PauseMenu::CallMethod(std::string_view name) {
    if (name == "Pause") return Pause(), true;
    if (name == "Resume") return Resume(), true;
    if (name == "PauseKey") return PauseKey(), true;
    if (name == "OpenSettings") return OpenSettings(), true;
    if (name == "RestartLevel") return RestartLevel(), true;
    if (name == "QuitToStartScreen") return QuitToStartScreen(), true;
    if (name == "QuitGame") return QuitGame(), true;
    return Component::CallMethod(name);
}

}  // namespace game
