#pragma once
// The battle HUD (wave label and bar, 2x speed switch and pause control, reward labels), the battle
// clock, the pause screen, the result panels, the settings screen and its button on the start panel,
// the battle camera and the pause keys, from content/hud.json. Built into every level scene after the
// level interface.
#include <SDL_keycode.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Scene.h"
#include "platform/Vector.h"
#include "presentation/cameraController.h"

namespace game {

struct HudContent {
    cameraController::CameraType cameraMode = cameraController::CameraType::GameCam;
    platform::Vector3 followAxes{1, 1, 1};
    float panSpeed = 0.5f;
    float zoomSpeed = 0.1f;
    float minZoom = 5, maxZoom = 20;
    platform::Vector2 panLimitMin{0, 0}, panLimitMax{0, 0};
    std::vector<SDL_Keycode> pauseKeys;
    int bonusLabels = 6;
    float bonusFontSize = 56;
    platform::Color bonusColor{1, 0.85f, 0.3f, 1};
    float bonusRise = 90;
    float bonusLifetime = 0.9f;
};

// CONTENT/hud.json; nullopt after one error line naming the file and the JSON path.
std::optional<HudContent> ReadHudContent(const std::string& contentDir);

// False (one error line, nothing built) when the level has no GameManager or no CanvasData.
bool BuildHudScreens(platform::Scene& level, const HudContent& content);

}  // namespace game
