#pragma once
// The result panel of a won battle: the coins collected, a control that replays the level and one
// that goes on to the next. The stored level moves on as the panel opens; "Next level" loads it
// behind the fade.
#include <string_view>

#include "presentation/ResultPanel.h"

namespace game {

class WinPanel : public ResultPanel {
    PLATFORM_COMPONENT(WinPanel)
public:
    platform::Ref<platform::Button> NextLevelButton;

    void Initialize(int zombiesCount) override;
    void NextLevel();

    bool CallMethod(std::string_view name) override;

protected:
    void WireControls() override;
};

}  // namespace game
