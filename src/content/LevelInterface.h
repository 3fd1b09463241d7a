#pragma once
// The level's screen canvas with its CanvasData hub. The start panel, the tutorial control, the
// offer and the coin balance join it from BuildEconomyScreens; the HUD, the result panels and the
// settings screen come from BuildHudScreens.
#include "platform/Scene.h"

namespace game {

void BuildLevelInterface(platform::Scene& level, int levelNumber);

}  // namespace game
