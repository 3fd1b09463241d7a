#include "presentation/FloatingTextManager.h"

#include "presentation/FloatingTet.h"

namespace game {

void FloatingTextManager::OnStart() {
    // The queue is its own: a copy of a started manager brings the original's.
    floatingTets.assign(floatingtextsDefined.begin(), floatingtextsDefined.end());
}

void FloatingTextManager::SpawnText(const platform::Vector3& pos, const std::string& text) {
    // Texts gone with their scene are skipped, not counted as free.
    while (!floatingTets.empty() && !floatingTets.front()) floatingTets.pop_front();
    if (floatingTets.empty()) return;
    FloatingTet* t = floatingTets.front().get();
    floatingTets.pop_front();
    t->SpawnText(pos, text);
}

}  // namespace game
