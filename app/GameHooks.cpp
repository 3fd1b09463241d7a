#include "GameHooks.h"

#include <cstdio>

#include "DemoScene.h"

namespace app {

bool LoadGame(platform::Engine& engine, const std::string& contentDir, const Options&) {
    return BuildDemo(engine, contentDir);
}

void GameFrameBegin(platform::Engine&, const Options&, platform::Input&) {}

bool GameWantsQuit() { return false; }

void PrintSummary(platform::Engine&, const Options&, double) {}

}  // namespace app
