#include "content/HudScreens.h"

#include <SDL_keyboard.h>

#include <filesystem>
#include <memory>

#include "content/EconomyScreens.h"
#include "content/UIBuilder.h"
#include "core/CanvasData.h"
#include "core/Data.h"
#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "platform/Audio.h"
#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/ContentFile.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Toggle.h"
#include "presentation/FailPanel.h"
#include "presentation/KeyCodeCommands.h"
#include "presentation/MoneyCountPanel.h"
#include "presentation/SettingsPanel.h"
#include "presentation/WaveUImanager.h"
#include "presentation/WinPanel.h"
#include "units/CharacterHandler.h"

namespace game {

using namespace platform;
using ui::Label;

namespace {

// The HUD sits under the level interface's modals; the result panels and the settings screen
// over everything.
constexpr int HudCanvasOrder = -1;
constexpr int ScreensCanvasOrder = 10;
const Color Card{0.23f, 0.21f, 0.28f, 1};
const Color Veil{0.06f, 0.05f, 0.09f, 0.72f};  // dims the field behind a modal
const Color Gold{1, 0.85f, 0.3f, 1};
const Color Track{0.10f, 0.09f, 0.13f, 0.85f};
const Color WaveFill{1.0f, 0.42f, 0.33f, 1};

constexpr EnumName<cameraController::CameraType> CameraModes[] = {
    {"MinigameCam", cameraController::CameraType::MinigameCam},
    {"GameCam", cameraController::CameraType::GameCam},
    {"FreeMove", cameraController::CameraType::FreeMove},
};

// A rounded plate that takes no presses.
GameObject* Plate(Scene& s, const char* name, Transform* parent, Vector2 pos, Vector2 size, Color colour,
                  float radius) {
    GameObject* o = s.CreateObject(name, parent);
    ui::Place(o, {0.5f, 0.5f}, pos, size);
    auto* image = o->AddComponent<Image>();
    image->color = colour;
    image->cornerRadius = radius;
    image->raycastTarget = false;
    return o;
}

Button* BigButton(Scene& s, const char* name, Transform* parent, const char* caption, Vector2 pos,
                  Vector2 size, const char* sprite = "demo_button", float captionSize = 72) {
    return ui::SpriteButton(s, name, parent, sprite, caption, pos, size, captionSize);
}

std::string LevelText(int n) {
    return "Level " + std::to_string(n);
}

// Top-centre of the top bar: "LEVEL n", the wave label k/N and the bar under it.
WaveUImanager* BuildWaveDisplay(Scene& s, Transform* hud) {
    GameObject* root = s.CreateObject("WaveDisplay", hud);
    ui::Place(root, {0.5f, 1}, {0, -110}, {360, 220});
    auto* display = root->AddComponent<WaveUImanager>();
    Plate(s, "Plate", root->transform(), {0, 0}, {340, 200}, Track, 40);
    Label(s, "LevelCaption", root->transform(), LevelText(LevelNumberShown()), 40, {0, 64}, {320, 56}, Gold);
    Label(s, "WaveCaption", root->transform(), "WAVE", 44, {-72, 6}, {150, 70});
    display->WavesText = Label(s, "WavesText", root->transform(), "", 64, {70, 6}, {170, 80});

    GameObject* bar = Plate(s, "WaveBar", root->transform(), {0, -58}, {300, 36}, Color(0, 0, 0, 0.6f), 18);
    GameObject* inner = s.CreateObject("Inner", bar->transform());
    ui::Stretch(inner)->sizeDelta = {-10, -10};
    GameObject* fill = s.CreateObject("Fill", inner->transform());
    RectTransform* fillRect = ui::Stretch(fill);
    fillRect->pivot = {0, 0.5f};
    auto* fillImage = fill->AddComponent<Image>();
    fillImage->color = WaveFill;
    fillImage->cornerRadius = 13;
    fillImage->raycastTarget = false;
    auto* slider = bar->AddComponent<CustomImageSlider>();
    slider->recttransform = fillRect;
    slider->image = fillImage;
    slider->startvalue = 290;  // the inner width: empty at 0
    slider->endvalue = 0;
    fillRect->sizeDelta.x = -slider->startvalue;
    display->CustomImageSlider = slider;
    return display;
}

// Top-right of the top bar. What a press does belongs to the pause screen; the keys press it too.
Button* BuildPauseControl(Scene& s, Transform* hud, const HudContent& c) {
    GameObject* pause = s.CreateObject("PauseButton", hud);
    ui::Place(pause, {1, 1}, {-100, -110}, {150, 150});
    pause->AddComponent<Image>()->sprite = "ui_pause";
    auto* button = pause->AddComponent<Button>();

    auto* keys = hud->gameObject()->AddComponent<KeyCodeCommands>();
    // Events are not copied with their listeners: the list is complete before any is wired.
    keys->keyCodesDefined.resize(c.pauseKeys.size());
    Ref<Button> pressed = button;
    for (std::size_t i = 0; i < c.pauseKeys.size(); ++i) {
        keys->keyCodesDefined[i].keycode = c.pauseKeys[i];
        keys->keyCodesDefined[i].WhatToDo.AddListener(
            [pressed] {
                if (pressed && pressed->isActiveAndEnabled() && pressed->IsInteractable())
                    pressed->onClick.Raise();
            },
            pause);
    }
    return button;
}

// "+2$" over every zombie that falls, in gold, rising and fading.
void BuildRewardLabels(Scene& s, Transform* hud, GameManager& gm, const HudContent& c) {
    GameObject* root = s.CreateObject("RewardLabels", hud);
    ui::Stretch(root);
    root->SetActive(false);  // its creation fills the queue: the labels come first
    auto* panel = root->AddComponent<MoneyCountPanel>();
    for (int i = 0; i < c.bonusLabels; ++i) {
        GameObject* o = s.CreateObject("Bonus", root->transform());
        ui::Place(o, {0, 0}, {0, 0}, {260, c.bonusFontSize * 1.5f});
        o->AddComponent<CanvasGroup>();
        auto* b = o->AddComponent<Bonus>();
        b->parent = o;
        b->bonustext = Label(s, "Text", o->transform(), "", c.bonusFontSize, {0, 0},
                             {260, c.bonusFontSize * 1.5f}, c.bonusColor);
        b->rise = c.bonusRise;
        b->lifetime = c.bonusLifetime;
        o->SetActive(false);
        panel->BonusQueue.bonuses.emplace_back(b);
    }
    root->SetActive(true);
    // A kill pays what the battle's rules say (double coins included): the label shows what the
    // balance rose by, over the zombie's head, where the coin burst starts.
    CoinsManager* coins = s.FindObjectOfType<CoinsManager>(true);
    if (!coins) return;
    struct Kill {
        bool pending = false;
        Vector3 at{0, 0, 0};
        float balanceBefore = 0;
    };
    auto kill = std::make_shared<Kill>();
    Ref<CoinsManager> account = coins;
    gm.OnZombiesDied.AddListener(
        [kill, account](CharacterHandler* zombie) {
            if (!zombie || !account) return;
            *kill = {true, zombie->transform()->Position() + Vector3(0, 0.9f, 0), account->coins()};
        },
        root);
    Ref<MoneyCountPanel> labels = panel;
    coins->OnmoneyValueChanged.AddListener(
        [kill, account, labels] {
            if (!kill->pending || !account || !labels) return;
            kill->pending = false;
            const float paid = account->coins() - kill->balanceBefore;
            if (paid > 0) labels->BonusQueue.playbonus(paid, kill->at);
        },
        root);
}

void BuildCamera(GameManager& gm, const HudContent& c) {
    Camera* cam = gm.mainCam.get();
    if (!cam) return;
    auto* follow = cam->gameObject()->AddComponent<cameraController>();
    follow->cameratype = c.cameraMode;
    follow->followAxes = c.followAxes;
    follow->panSpeed = c.panSpeed;
    follow->zoomSpeed = c.zoomSpeed;
    follow->minZoom = c.minZoom;
    follow->maxZoom = c.maxZoom;
    follow->panLimitMin = c.panLimitMin;
    follow->panLimitMax = c.panLimitMax;
    if (gm.castleHandler) {
        Transform* castle = gm.castleHandler->Transform();
        follow->target = castle;
        // Where the level put the camera is the view it keeps over the castle.
        follow->offset = follow->minigameOffset = cam->transform()->Position() - castle->Position();
    }
}

Button* PageButton(Scene& s, const char* name, Transform* parent, const char* caption, Vector2 pos) {
    return BigButton(s, name, parent, caption, pos, {600, 130}, "ui_button_blue", 54);
}

Toggle* SwitchRow(Scene& s, Transform* card, const char* name, const char* caption, float y) {
    Text* label = Label(s, name, card, caption, 64, {-150, y}, {440, 110});
    label->alignment.h = HAlign::Left;
    GameObject* o = s.CreateObject("Switch", label->transform());
    ui::Place(o, {0.5f, 0.5f}, {370, 0}, {200, 100});
    o->AddComponent<Image>()->sprite = "ui_switch_on";
    auto* toggle = o->AddComponent<Toggle>();
    // The switch is "on" while its feature is off: its mark is the OFF face.
    GameObject* off = s.CreateObject("Off", o->transform());
    ui::Stretch(off);
    auto* offImage = off->AddComponent<Image>();
    offImage->sprite = "ui_switch_off";
    offImage->raycastTarget = false;
    toggle->graphic = offImage;
    return toggle;
}

SettingsPanel* BuildSettingsScreen(Scene& s, Transform* screens) {
    GameObject* holder = s.CreateObject("Settings", screens);
    ui::Stretch(holder);
    auto* settings = holder->AddComponent<SettingsPanel>();
    if (const GameData* data = Resources::Load<GameData>("GameData")) {
        settings->privacyPolicyUrl = data->privacyPolicyUrl;
        settings->termsOfUseUrl = data->termsOfUseUrl;
    }

    GameObject* screen = ui::Panel(s, "SettingsScreen", holder->transform(), Veil);
    Transform* card = Plate(s, "Card", screen->transform(), {0, 0}, {920, 1120}, Card, 48)->transform();
    Label(s, "Title", card, "SETTINGS", 100, {0, 440}, {860, 150}, Gold);
    settings->soundToggle = SwitchRow(s, card, "Sound", "Sound", 250);
    settings->hapticsToggle = SwitchRow(s, card, "Vibration", "Vibration", 100);

    GameObject* pages = s.CreateObject("Pages", card);
    ui::Stretch(pages);
    Button* privacy = PageButton(s, "PrivacyButton", pages->transform(), "Privacy policy", {0, -90});
    Button* terms = PageButton(s, "TermsButton", pages->transform(), "Terms of use", {0, -250});
    Button* done = BigButton(s, "DoneButton", card, "Done", {0, -440}, {420, 150}, "demo_button", 64);
    settings->PrivacySettingsbutton = privacy;
    settings->Otherbuttonset = pages;
    settings->screen = screen;

    Ref<SettingsPanel> panel = settings;
    auto click = [] { Audio::Current().PlayOneShot("button"); };
    settings->soundToggle->onValueChanged.AddListener(
        [panel](bool) {
            if (!panel) return;
            panel->updateSound();
            Audio::Current().PlayOneShot("button");  // heard only when sound just came on
        },
        holder);
    settings->hapticsToggle->onValueChanged.AddListener(
        [panel, click](bool) {
            click();
            if (panel) panel->UpdateHaptics();
        },
        holder);
    privacy->onClick.AddListener(
        [panel, click] {
            click();
            if (panel) panel->PrivacyPolicyButton();
        },
        holder);
    terms->onClick.AddListener(
        [panel, click] {
            click();
            if (panel) panel->TermsOfUsageButton();
        },
        holder);
    done->onClick.AddListener(
        [panel, click] {
            click();
            if (panel) panel->Close();
        },
        holder);
    screen->SetActive(false);
    return settings;
}

// At the start panel's top-right corner: the corner of its card when it has one.
void BuildSettingsButton(Scene& s, CanvasData& hub, SettingsPanel& settings) {
    GameObject* start = hub.StartUI.get();
    if (!start) return;
    Transform* cardT = start->transform()->Find("Card");
    const RectTransform* card = cardT ? cardT->gameObject()->GetComponent<RectTransform>() : nullptr;
    GameObject* gear = s.CreateObject("SettingsButton", start->transform());
    const Vector2 size{130, 130};
    if (card) {
        // Inside the card's corner, on the card's own anchor.
        ui::Place(gear, card->anchorMin, card->anchoredPosition + card->sizeDelta * 0.5f - size * 0.5f - 14.f,
                  size);
    } else {
        ui::Place(gear, {1, 1}, -size * 0.5f - 14.f, size);
    }
    gear->AddComponent<Image>()->sprite = "ui_gear";
    Ref<SettingsPanel> panel = &settings;
    gear->AddComponent<Button>()->onClick.AddListener(
        [panel] {
            Audio::Current().PlayOneShot("button");
            if (panel) panel->Open();
        },
        gear);
}

template <class PanelT>
PanelT* ResultScreen(Scene& s, Transform* screens, const char* name, const char* title, Color titleColour,
                     const std::string& levelLine) {
    GameObject* root = ui::Panel(s, name, screens, Veil);
    auto* panel = root->AddComponent<PanelT>();
    Transform* card = Plate(s, "Card", root->transform(), {0, 40}, {960, 880}, Card, 48)->transform();
    Label(s, "Title", card, title, 140, {0, 310}, {900, 200}, titleColour);
    Label(s, "Level", card, levelLine, 64, {0, 175}, {900, 90});
    Label(s, "CoinsLabel", card, "Coins collected", 56, {0, 65}, {900, 80});
    GameObject* coin = s.CreateObject("Coin", card);
    ui::Place(coin, {0.5f, 0.5f}, {-110, -50}, {110, 110});
    auto* coinImage = coin->AddComponent<Image>();
    coinImage->sprite = "ui_coin";
    coinImage->raycastTarget = false;
    Text* coins = Label(s, "Coins", card, "0", 110, {70, -50}, {260, 140}, Gold);
    coins->alignment.h = HAlign::Left;
    panel->CoinsCollectedText = coins;
    root->SetActive(false);
    return panel;
}

void BuildResultPanels(Scene& s, Transform* screens, CanvasData& hub) {
    const int shown = LevelNumberShown();
    auto* win =
        ResultScreen<WinPanel>(s, screens, "WinPanel", "VICTORY!", Gold, LevelText(shown) + " cleared");
    Transform* winCard = win->transform()->Find("Card");
    win->ReloadLevelButton =
        BigButton(s, "ReplayButton", winCard, "Replay", {-235, -270}, {420, 160}, "ui_button_blue", 60);
    win->NextLevelButton =
        BigButton(s, "NextLevelButton", winCard, "Next level", {235, -270}, {420, 160}, "demo_button", 60);
    hub.WinPanel = win;

    auto* fail = ResultScreen<FailPanel>(s, screens, "FailPanel", "DEFEAT", Color(1, 0.45f, 0.4f, 1),
                                         LevelText(shown));
    fail->ReloadLevelButton =
        BigButton(s, "TryAgainButton", fail->transform()->Find("Card"), "Try again", {0, -270}, {560, 170});
    hub.FailPanel = fail;
}

}  // namespace

std::optional<HudContent> ReadHudContent(const std::string& contentDir) {
    auto file =
        ContentFile::Load((std::filesystem::path(contentDir) / "hud.json").string(), "content/hud.json");
    if (!file) return std::nullopt;
    HudContent c;
    ContentNode root = file->Root();
    if (!root.RequireObject()) return std::nullopt;

    ContentNode cam = root["camera"];
    if (cam.Exists()) {
        c.cameraMode = cam["mode"].Enum(CameraModes, c.cameraMode);
        c.followAxes = cam["followAxes"].Vec3(c.followAxes);
        for (int i = 0; i < 3; ++i)
            if (c.followAxes[i] != 0 && c.followAxes[i] != 1) {
                cam["followAxes"].Error("expected 0 or 1 for each axis");
                break;
            }
        c.panSpeed = cam["panSpeed"].Range(0, 10, c.panSpeed);
        c.zoomSpeed = cam["zoomSpeed"].Range(0, 10, c.zoomSpeed);
        c.minZoom = cam["minZoom"].Range(0.5f, 200, c.minZoom);
        c.maxZoom = cam["maxZoom"].Range(0.5f, 200, c.maxZoom);
        if (c.maxZoom < c.minZoom) cam["maxZoom"].Error("must not be below minZoom");
        c.panLimitMin = cam["panLimitMin"].Vec2(c.panLimitMin);
        c.panLimitMax = cam["panLimitMax"].Vec2(c.panLimitMax);
        if (c.panLimitMax.x < c.panLimitMin.x || c.panLimitMax.y < c.panLimitMin.y)
            cam["panLimitMax"].Error("must not be below panLimitMin");
    }

    for (ContentNode key : root["pauseKeys"].Elements()) {
        const std::string name = key.RequiredString();
        if (!key.IsString()) continue;
        const SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
        if (code == SDLK_UNKNOWN) {
            key.Error("no key named " + Quoted(name));
            continue;
        }
        c.pauseKeys.push_back(code);
    }

    ContentNode bonus = root["rewardLabels"];
    if (bonus.Exists()) {
        c.bonusLabels = bonus["count"].IntRange(0, 64, c.bonusLabels);
        c.bonusFontSize = bonus["fontSize"].Range(8, 300, c.bonusFontSize);
        c.bonusColor = bonus["color"].ColorValue(c.bonusColor);
        c.bonusRise = bonus["rise"].Range(-1000, 1000, c.bonusRise);
        c.bonusLifetime = bonus["lifetime"].Range(0, 10, c.bonusLifetime);
    }
    if (!file->Ok()) return std::nullopt;
    return c;
}

bool BuildHudScreens(Scene& s, const HudContent& c) {
    GameManager* gm = s.FindObjectOfType<GameManager>(true);
    CanvasData* hub = s.FindObjectOfType<CanvasData>(true);
    if (!gm || !hub) {
        Log::Error("BuildHudScreens: the level has no GameManager or CanvasData");
        return false;
    }
    GameObject* hudObj = s.CreateObject("HUD");
    hudObj->AddComponent<Canvas>()->sortingOrder = HudCanvasOrder;
    Transform* hud = hudObj->transform();
    // The canvas hub binds it to the wave manager at the level's first run.
    hub->WavesUI = BuildWaveDisplay(s, hud);
    BuildPauseControl(s, hud, c);
    BuildRewardLabels(s, hud, *gm, c);

    GameObject* screensObj = s.CreateObject("Screens");
    screensObj->AddComponent<Canvas>()->sortingOrder = ScreensCanvasOrder;
    BuildResultPanels(s, screensObj->transform(), *hub);
    SettingsPanel* settings = BuildSettingsScreen(s, screensObj->transform());
    BuildSettingsButton(s, *hub, *settings);

    BuildCamera(*gm, c);
    return true;
}

}  // namespace game
