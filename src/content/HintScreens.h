#pragma once
// The first-time hints of every level (hints/FirstTimeHints.h): their words, when each may show, and
// the screen they show on (a light veil that takes the closing tap, the bubble, the hand), from
// content/hints.json. Built into every level scene after the HUD.
#include <optional>
#include <string>
#include <vector>

#include "hints/FirstTimeHints.h"
#include "platform/Color.h"
#include "platform/Scene.h"
#include "platform/Vector.h"

namespace game {

struct HintsContent {
    std::vector<HintSpec> hints;
    float gap = 4, settle = 1.5f, offerDelay = 0.8f;
    int sortingOrder = 5;
    platform::Color veil{0.06f, 0.05f, 0.09f, 0.35f};
    float bubbleWidth = 900, bubblePadding = 40, bubbleRadius = 36;
    platform::Color bubbleColor{1, 0.97f, 0.89f, 1}, bubbleOutline{0.18f, 0.16f, 0.2f, 1};
    float wordsFont = 44;
    platform::Color wordsColor{0.18f, 0.16f, 0.2f, 1};
    std::string tapText;
    float tapFont = 30, tapHeight = 44;
    platform::Color tapColor{0.54f, 0.52f, 0.58f, 1};
    std::string handSprite;
    platform::Vector2 handSize{150, 188}, fingertip{-17, 56};
    float clearance = 36, top = 1690, bottom = 270;
};

// CONTENT/hints.json; nullopt after one error line naming the file and the JSON path.
std::optional<HintsContent> ReadHintsContent(const std::string& contentDir);

// The hints for the level scene `level` plays; false (one error line) without the level's hub.
bool BuildHintScreens(platform::Scene& level, const HintsContent& content, int levelNumber);

}  // namespace game
