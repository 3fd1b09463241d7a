#include "core/TutorialManager.h"

#include "platform/SettingsStore.h"

namespace game {

int TutorialManager::TutorialIndex() {
    return platform::SettingsStore::Current().GetInt("TutorialIndex", 0);
}

void TutorialManager::SetTutorialIndex(int value) {
    platform::SettingsStore::Current().SetInt("TutorialIndex", value);
}

}  // namespace game
