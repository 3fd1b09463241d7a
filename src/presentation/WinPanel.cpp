/*
 * Adds the advance control to the shared result panel, under the same single-press guard as the
 * reload.
 */
#include "presentation/WinPanel.h"

#include "core/init.h"

namespace game {

void WinPanel::WireControls() {
    ResultPanel::WireControls();
    if (NextLevelButton) NextLevelButton->onClick.Add<&WinPanel::NextLevel>(this);
}

void WinPanel::NextLevel() {
    if (!TakePress()) return;
    if (init* start = init::instance()) {
        // The level must move on before the reload, or the same level would load again.
        start->updatelevel();
        start->retrylevel();
    }
}

bool WinPanel::CallMethod(std::string_view name) {
    if (name == "NextLevel") return NextLevel(), true;
    return ResultPanel::CallMethod(name);
}

}  // namespace game
