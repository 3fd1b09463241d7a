#pragma once
// The pause screen of a battle. It opens from the HUD's pause control, from the pause keys (P, Space,
// Escape, the phone's back key), and by itself when the window loses the focus or the app goes to
// the background; only the player closes it. Its controls: Resume; Restart level (the level again,
// straight into a new battle); Settings; Start screen (the level again, on its start panel, where
// the upgrades are); and, where a program may end itself (a desktop), Quit game.
//
// It sits on an object that stays active for the whole level, so it hears the focus go even while
// its `screen` is hidden. Out of a battle (start panel, tutorial, result panels) there is nothing
// to pause: a pause key there closes the settings screen or the level map if one is open, or else
// goes to the system (on Android the back key then leaves the game).
#include <string_view>

#include "core/Singleton.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "presentation/BattleClock.h"
#include "presentation/LevelMap.h"
#include "presentation/SettingsPanel.h"

namespace game {

class PauseMenu : public Singleton<PauseMenu> {
    PLATFORM_COMPONENT(PauseMenu)
public:
    platform::Ref<platform::GameObject> screen;  // the modal panel
    platform::Ref<BattleClock> clock;
    platform::Ref<SettingsPanel> settings;
    platform::Ref<LevelMap> map;  // a pause key closes it, as it does the settings

    bool IsOpen() const;
    // A battle is on, and no control has started to leave the level.
    bool CanPause() const;

    void Pause();
    void Resume();
    // What every pause key does, in the order a player expects of a back key: close the settings,
    // else resume, else pause, else hand the key to the system.
    void PauseKey();
    void OpenSettings();
    void RestartLevel();
    void QuitToStartScreen();
    void QuitGame();

    bool CallMethod(std::string_view name) override;

protected:
    void OnUpdate() override;

private:
    // Set by Restart level in the scene that goes; the next level scene starts its battle at once.
    static inline platform::Ref<platform::GameObject> _restartMarker;
    bool _leaving = false;
};

}  // namespace game
