#pragma once
// The level map's look from content/hud.json's "map" section, and its builder: the chapters as bands
// stacked from the bottom of the screen, each wearing its chapter's map art (its skin file's
// scenery.map), and the levels along a path that snakes up through them, ending at the loop.
#include <string>
#include <vector>

#include "content/UIBuilder.h"
#include "platform/ContentFile.h"
#include "platform/Scene.h"

namespace game {

class LevelMap;
class CanvasData;

struct MapLook {
    ui::Box title, chapter, node, number, glow, lock, star, dot, back, startButton, winButton;
    float bottom = 0, top = 0, gap = 0, margin = 0;  // the bands, on the canvas
    float bandRadius = 0;
    float sway = 0;  // how far the path swings up and down within a band (share of its height)
    int dots = 0;    // between two nodes
    float starsY = 0, starSpacing = 0;  // under a node
    float startMargin = 0;              // the start panel's map control, in from its card's top-left corner
    std::string titleText, backText, loopText, startCaption;
    std::string won, next, locked, starOn, starOff;
};

// A "map" section; problems are reported on its file.
MapLook ReadMapLook(const platform::ContentNode& map, const ui::Palette& colours);

// The map, hidden, on `screens`, with a node for each level of `chapters` (the chapter of level
// 1, 2, …) and one for the loop; the start panel's map control and, when given, the win panel's
// open it. Nothing is built without levels.
LevelMap* BuildLevelMap(platform::Scene& s, platform::Transform* screens, const MapLook& look,
                        const std::vector<int>& chapters, CanvasData& hub, platform::Transform* winCard,
                        platform::Color veil);

}  // namespace game
