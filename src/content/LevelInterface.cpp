#include "content/LevelInterface.h"

#include <string>

#include "content/UIBuilder.h"
#include "core/CanvasData.h"
#include "core/init.h"
#include "platform/Audio.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Text.h"
#include "presentation/FailPanel.h"
#include "presentation/WinPanel.h"

namespace game {

using namespace platform;

namespace {

using ui::Label;
using ui::Panel;

const Color Veil{0.06f, 0.05f, 0.09f, 0.72f};

Button* BigButton(Scene& s, const char* name, Transform* parent, const char* caption, Vector2 pos) {
    return ui::SpriteButton(s, name, parent, "demo_button", caption, pos, {560, 170}, 72);
}

template <class PanelT>
PanelT* ResultPanel(Scene& s, Transform* canvas, const char* name, const char* title, Color titleColour,
                    const char* action, bool advance) {
    GameObject* root = Panel(s, name, canvas, Veil);
    auto* panel = root->AddComponent<PanelT>();
    Label(s, "Title", root->transform(), title, 150, {0, 420}, {1000, 220}, titleColour);
    Label(s, "CoinsLabel", root->transform(), "Coins collected", 60, {0, 180}, {900, 90});
    GameObject* coin = s.CreateObject("Coin", root->transform());
    ui::Place(coin, {0.5f, 0.5f}, {-120, 50}, {110, 110});
    coin->AddComponent<Image>()->sprite = "ui_coin";
    panel->CoinsCollectedText =
        Label(s, "Coins", root->transform(), "0", 110, {60, 50}, {300, 140}, Color(1, 0.85f, 0.3f));
    Button* again = BigButton(s, "Again", root->transform(), action, {0, -260});
    again->onClick.AddListener(
        [advance] {
            Audio::Current().PlayOneShot("button");
            if (init* start = init::instance()) {
                if (advance) start->updatelevel();
                start->retrylevel();
            }
        },
        again);
    root->SetActive(false);
    return panel;
}

}  // namespace

void BuildLevelInterface(Scene& s, int /*levelNumber*/) {
    GameObject* canvasObj = s.CreateObject("Canvas");
    canvasObj->AddComponent<Canvas>()->sortingOrder = 0;
    auto* hub = canvasObj->AddComponent<CanvasData>();
    Transform* canvas = canvasObj->transform();

    hub->WinPanel =
        ResultPanel<WinPanel>(s, canvas, "WinPanel", "VICTORY!", Color(1, 0.85f, 0.3f), "Next level", true);
    hub->FailPanel =
        ResultPanel<FailPanel>(s, canvas, "FailPanel", "DEFEAT", Color(1, 0.45f, 0.4f), "Try again", false);
}

}  // namespace game
