#pragma once
// The app's way into the game's content.
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace game {

// Reads content/game.json (registered as the "GameData" resource), content/scenes.json and every
// scene file it lists, then gives the engine its scene list (scene 0 = start-up). On broken content
// it logs one error line naming the file, the JSON path and the problem, changes nothing, and
// returns false. Load scene 0 afterwards to start the game.
bool LoadGameContent(platform::Engine& engine, const std::string& contentDir);

struct EconomyContent;
// What a content check learns from the game's files: one line per level, and the economy.
struct GameContentReport {
    std::vector<std::string> levels;
    std::shared_ptr<const EconomyContent> economy;
};
// The same, reading every file even after one is refused (each problem logged), for a check; the
// engine gets its scene list only when nothing was refused. Levels are read only when the battle
// content is loaded.
bool LoadGameContent(platform::Engine& engine, const std::string& contentDir, GameContentReport& report);

// After the start-up sequence, load level `level` in place of the stored one, storing nothing for
// it (the app's --level). Call after LoadGameContent; a number that is not a level of the build
// is refused with one error line and false. 0 clears it.
bool SetLevelOverride(int level);

}  // namespace game
