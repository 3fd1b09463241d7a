#pragma once
// What the fail and win panels share: the coins collected in the battle (two per kill) and the
// reload control, which replays the level just played behind the fade. While one is open the music
// ducks under it.
#include <string_view>

#include "core/Interfaces.h"
#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Text.h"

namespace game {

class ResultPanel : public platform::Component, public IResultPanel {
    PLATFORM_ABSTRACT_COMPONENT(ResultPanel)
public:
    platform::Ref<platform::Text> CoinsCollectedText;
    // Optional: what double coins paid on top, shown only when it paid something.
    platform::Ref<platform::Text> BonusCoinsText;
    platform::Ref<platform::Button> ReloadLevelButton;

    // Wires the controls (once, however often it is called), shows zombiesCount x 2 and opens
    // the panel.
    void Initialize(int zombiesCount) override;
    void ReloadLevel();

    bool CallMethod(std::string_view name) override;

protected:
    ResultPanel() = default;
    ResultPanel(const ResultPanel&) = default;

    void OnEnable() override;
    void OnDisable() override;
    virtual void WireControls();
    // The first press of any control of the panel wins: a second one (during the fade) would load
    // twice, or advance the level twice.
    bool TakePress();

private:
    bool _wired = false;
    bool _pressed = false;
};

}  // namespace game
