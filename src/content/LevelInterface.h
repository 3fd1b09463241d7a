#pragma once
// The level's screen canvas with its CanvasData hub and the result panels. The start panel, the
// tutorial control, the offer and the coin balance join it from BuildEconomyScreens.
#include "platform/Scene.h"

namespace game {

void BuildLevelInterface(platform::Scene& level, int levelNumber);

}  // namespace game
