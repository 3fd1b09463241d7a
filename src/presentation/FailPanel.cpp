/*
 * Writes two coins per zombie, so 7 shows 14, then activates the panel.
 */
#include "presentation/FailPanel.h"

#include <string>

#include "platform/GameObject.h"

namespace game {

void FailPanel::Initialize(int zombiesCount) {
    if (CoinsCollectedText) CoinsCollectedText->text = std::to_string(zombiesCount * 2);
    gameObject()->SetActive(true);
}

}  // namespace game
