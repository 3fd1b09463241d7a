#pragma once
// The level's economy, built from EconomyContent: the powerup registry and catalogue (the game
// manager's playerParams), the coin balance in the top-left corner with the coin burst that flies
// to it, the start panel with the permanent upgrades, the first-battle tutorial control and the
// between-wave offer, all wired into the level's CanvasData and CoinsManager.
#include <string>

#include "content/EconomyContent.h"
#include "platform/Scene.h"

namespace game {

// Needs the level's GameManager, CoinsManager and CanvasData (BuildLevelScene, BuildBattle and
// BuildLevelInterface first); false after one error line when one is missing.
// `startHint`: the start panel's line for this level; empty: the panel's own.
bool BuildEconomyScreens(platform::Scene& level, const EconomyContent& content,
                         const std::string& startHint = {});

// The level number the player is shown: the one being played with --level, else "Leveltoshow".
int LevelNumberShown();

}  // namespace game
