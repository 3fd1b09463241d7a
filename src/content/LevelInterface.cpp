/*
 * Creates one scene object carrying both the Canvas and its CanvasData; the level number changes
 * nothing here.
 */
#include "content/LevelInterface.h"

#include "core/CanvasData.h"
#include "platform/Canvas.h"

namespace game {

using namespace platform;

void BuildLevelInterface(Scene& s, int /*levelNumber*/) {
    GameObject* canvasObj = s.CreateObject("Canvas");
    canvasObj->AddComponent<Canvas>()->sortingOrder = 0;
    canvasObj->AddComponent<CanvasData>();
}

}  // namespace game
