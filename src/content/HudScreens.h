#pragma once
// The battle HUD (wave label and bar, 2x speed switch and pause control, reward labels), the battle
// clock, the pause screen, the result panels, the settings screen and its button on the start panel,
// the battle camera and the pause keys, from content/hud.json. Built into every level scene after the
// level interface.
#include <SDL_keycode.h>

#include <optional>
#include <string>
#include <vector>

#include "content/MapScreen.h"
#include "content/UIBuilder.h"
#include "platform/Color.h"
#include "platform/Scene.h"
#include "platform/Vector.h"
#include "presentation/SettingsPanel.h"
#include "presentation/cameraController.h"

namespace game {

// The screens' layout: hud.json's boxes (UIBuilder.h), one per element.
struct HudLook {
    struct WaveDisplay {
        ui::Box box, plate, level, wave, count, bar, fill;  // fill: inset in the bar by its size
        platform::Vector2 growBetween{0, 1080};  // the canvas x range the large interface grows it within
    } waveDisplay;
    struct TopRight {
        float y = 0, margin = 0, gap = 0, size = 0;
        std::string speed, speedOn, pause;
    } topRight;
    struct Settings {
        ui::Box card, title, sound, vibration, volume, music, largeInterface, toggle, slider, track, fill,
            handle, face, privacy, terms, done, gear, pageBody;
        float controlX = 0, gearMargin = 0;
        std::string switchOn, switchOff;
    } settings;
    struct Pause {
        ui::Box card, title, resume, button;
        float top = 0, titleRow = 0, resumeRow = 0, buttonRow = 0, bottom = 0;
    } pause;
    struct Results {
        ui::Box card, title, level, reason, coinsLabel, coin, coins, bonus, replay, next, tryAgain;
        platform::Color win, fail;
        // The win's stars: a row of `stars` (the middle one lifted by starLift), each `star` big.
        ui::Box stars, star;
        float starSpacing = 0, starLift = 0;
        platform::Vector2 winCard{0, 0};  // the win card's size
        std::string starOn, starOff;
    } results;
    MapLook map;
    platform::Color veil;
};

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
    float bonusWidth = 260;
    HudLook look;
    // CONTENT/legal.json: what the settings screen's two pages say.
    SettingsPanel::Page privacyPolicy, termsOfUse;
};

// CONTENT/hud.json and legal.json; nullopt after one error line naming the file and the JSON path.
std::optional<HudContent> ReadHudContent(const std::string& contentDir);

// False (one error line, nothing built) when the level has no GameManager or no CanvasData.
// `chapters` holds the chapter of each level of the build, for the level map.
bool BuildHudScreens(platform::Scene& level, const HudContent& content,
                     const std::vector<int>& chapters = {});

}  // namespace game
