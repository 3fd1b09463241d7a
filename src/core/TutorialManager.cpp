#include "core/TutorialManager.h"

#include "platform/SettingsStore.h"

namespace game {

int TutorialManager::TutorialIndex() {
    // Only 0 against 1 or more matters; the ceiling keeps the count's increments from overflowing.
    return platform::SettingsStore::Current().GetInt("TutorialIndex", 0, 0, 1000000);
}

void TutorialManager::SetTutorialIndex(int value) {
    platform::SettingsStore::Current().SetInt("TutorialIndex", value);
}

}  // namespace game
