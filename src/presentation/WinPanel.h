#pragma once
// The result panel of a won battle: the coins collected, a control that replays the level and one
// that advances to the next (the stored level moves on, then the new level loads behind the fade).
#include <string_view>

#include "presentation/ResultPanel.h"

namespace game {

class WinPanel : public ResultPanel {
    PLATFORM_COMPONENT(WinPanel)
public:
    platform::Ref<platform::Button> NextLevelButton;

    void NextLevel();

    bool CallMethod(std::string_view name) override;

protected:
    void WireControls() override;
};

}  // namespace game
