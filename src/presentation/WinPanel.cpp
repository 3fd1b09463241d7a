#include "presentation/WinPanel.h"

#include <string>

#include "platform/GameObject.h"

namespace game {

void WinPanel::Initialize(int zombiesCount) {
    if (CoinsCollectedText) CoinsCollectedText->text = std::to_string(zombiesCount * 2);
    gameObject()->SetActive(true);
}

}  // namespace game
