#include "presentation/WinPanel.h"

#include "core/init.h"
#include "platform/Engine.h"

namespace game {

void WinPanel::WireControls() {
    ResultPanel::WireControls();
    if (NextLevelButton) NextLevelButton->onClick.Add<&WinPanel::NextLevel>(this);
}

void WinPanel::Initialize(int zombiesCount) {
    // Stored now, not on "Next level": a player who closes the game on this panel keeps the win.
    if (init* start = init::instance())
        if (platform::Engine* e = platform::Engine::Current()) start->StoreWin(e->ActiveSceneIndex());
    ResultPanel::Initialize(zombiesCount);
}

void WinPanel::NextLevel() {
    if (!TakePress()) return;
    if (init* start = init::instance()) start->ContinueToStoredLevel();
}

bool WinPanel::CallMethod(std::string_view name) {
    if (name == "NextLevel") return NextLevel(), true;
    return ResultPanel::CallMethod(name);
}

}  // namespace game
