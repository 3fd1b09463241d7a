#pragma once
// The level's screen interface: the start panel, the first-battle tutorial control, the result
// panels and the coin burst, wired into the level's CanvasData.
#include "platform/Scene.h"

namespace game {

void BuildLevelInterface(platform::Scene& level, int levelNumber);

}  // namespace game
