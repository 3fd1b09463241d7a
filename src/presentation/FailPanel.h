#pragma once
// The result panel of a lost battle: the coins collected and a control that replays the level.
#include "presentation/ResultPanel.h"

namespace game {

class FailPanel : public ResultPanel {
    PLATFORM_COMPONENT(FailPanel)
};

}  // namespace game
