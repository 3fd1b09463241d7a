#include "content/HudScreens.h"

#include <SDL_keyboard.h>

#include <filesystem>
#include <memory>
#include <vector>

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
#include "platform/Services.h"
#include "platform/Slider.h"
#include "platform/Time.h"
#include "platform/Toggle.h"
#include "presentation/BattleClock.h"
#include "presentation/FailPanel.h"
#include "presentation/KeyCodeCommands.h"
#include "presentation/MoneyCountPanel.h"
#include "presentation/PauseMenu.h"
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

// Top-centre of the top bar: "LEVEL n", the wave label k/N and the bar under it. Its size leaves the
// corners room to grow with the large interface: the coin balance on the left, the speed and pause
// controls on the right.
WaveUImanager* BuildWaveDisplay(Scene& s, Transform* hud) {
    GameObject* root = s.CreateObject("WaveDisplay", hud);
    ui::Place(root, {0.5f, 1}, {0, -110}, {300, 210});
    auto* display = root->AddComponent<WaveUImanager>();
    Plate(s, "Plate", root->transform(), {0, 0}, {290, 196}, Track, 40);
    Label(s, "LevelCaption", root->transform(), LevelText(LevelNumberShown()), 40, {0, 62}, {270, 56}, Gold);
    Label(s, "WaveCaption", root->transform(), "WAVE", 40, {-66, 4}, {130, 66});
    display->WavesText = Label(s, "WavesText", root->transform(), "", 60, {62, 4}, {146, 80});

    GameObject* bar = Plate(s, "WaveBar", root->transform(), {0, -56}, {250, 34}, Color(0, 0, 0, 0.6f), 17);
    GameObject* inner = s.CreateObject("Inner", bar->transform());
    ui::Stretch(inner)->sizeDelta = {-10, -10};
    GameObject* fill = s.CreateObject("Fill", inner->transform());
    RectTransform* fillRect = ui::Stretch(fill);
    fillRect->pivot = {0, 0.5f};
    auto* fillImage = fill->AddComponent<Image>();
    fillImage->color = WaveFill;
    fillImage->cornerRadius = 12;
    fillImage->raycastTarget = false;
    auto* slider = bar->AddComponent<CustomImageSlider>();
    slider->recttransform = fillRect;
    slider->image = fillImage;
    slider->startvalue = 240;  // the inner width: empty at 0
    slider->endvalue = 0;
    fillRect->sizeDelta.x = -slider->startvalue;
    display->CustomImageSlider = slider;
    ui::ScaleWithInterface(root, {0.5f, 1});
    return display;
}

// Top-right of the top bar: the 2x speed switch, then the pause control in the corner. The keys
// (P, Space, Escape, the phone's back key) do what a back key does on the pause screen.
void BuildTopRight(Scene& s, Transform* hud, const HudContent& c, BattleClock& clock, PauseMenu& menu) {
    constexpr float Size = 124, Gap = 14, Margin = 16;
    GameObject* group = s.CreateObject("TopRight", hud);
    const float width = 2 * Size + Gap;
    ui::Place(group, {1, 1}, {-Margin - width / 2, -110}, {width, Size});

    GameObject* speed = s.CreateObject("SpeedToggle", group->transform());
    ui::Place(speed, {0.5f, 0.5f}, {-(Size + Gap) / 2, 0}, {Size, Size});
    speed->AddComponent<Image>()->sprite = "ui_speed";
    auto* fast = speed->AddComponent<Toggle>();
    GameObject* on = s.CreateObject("On", speed->transform());
    ui::Stretch(on);
    auto* onImage = on->AddComponent<Image>();
    onImage->sprite = "ui_speed_on";
    onImage->raycastTarget = false;
    fast->graphic = onImage;
    Ref<BattleClock> held = &clock;
    fast->onValueChanged.AddListener(
        [held](bool twice) {
            Audio::Current().PlayOneShot("button");
            if (held) held->SetFast(twice);
        },
        speed);

    GameObject* pause = s.CreateObject("PauseButton", group->transform());
    ui::Place(pause, {0.5f, 0.5f}, {(Size + Gap) / 2, 0}, {Size, Size});
    pause->AddComponent<Image>()->sprite = "ui_pause";
    Ref<PauseMenu> pauses = &menu;
    pause->AddComponent<Button>()->onClick.AddListener(
        [pauses] {
            Audio::Current().PlayOneShot("button");
            if (pauses) pauses->Pause();
        },
        pause);
    ui::ScaleWithInterface(group, {1, 1});

    auto* keys = hud->gameObject()->AddComponent<KeyCodeCommands>();
    // Events are not copied with their listeners: the list is complete before any is wired.
    keys->keyCodesDefined.resize(c.pauseKeys.size());
    for (std::size_t i = 0; i < c.pauseKeys.size(); ++i) {
        keys->keyCodesDefined[i].keycode = c.pauseKeys[i];
        keys->keyCodesDefined[i].WhatToDo.AddListener(
            [pauses] {
                if (pauses) pauses->PauseKey();
            },
            hud->gameObject());
    }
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
    return BigButton(s, name, parent, caption, pos, {600, 120}, "ui_button_blue", 52);
}

// Settings rows: the caption on the left, the control on the right of the card.
constexpr float RowFont = 52;
constexpr Vector2 RowLabelBox{500, 100};
constexpr float RowLabelX = -150, RowControlX = 420;  // the control from the label's middle

Text* RowLabel(Scene& s, Transform* card, const char* name, const char* caption, float y) {
    Text* label = Label(s, name, card, caption, RowFont, {RowLabelX, y}, RowLabelBox);
    label->alignment.h = HAlign::Left;
    return label;
}

// `onShowsOn`: the switch's mark is its ON face. The sound and vibration switches are the other way
// round: on while their feature is off, so their mark is the OFF face.
Toggle* SwitchRow(Scene& s, Transform* card, const char* name, const char* caption, float y,
                  bool onShowsOn = false) {
    Text* label = RowLabel(s, card, name, caption, y);
    GameObject* o = s.CreateObject("Switch", label->transform());
    ui::Place(o, {0.5f, 0.5f}, {RowControlX, 0}, {180, 90});
    o->AddComponent<Image>()->sprite = onShowsOn ? "ui_switch_off" : "ui_switch_on";
    auto* toggle = o->AddComponent<Toggle>();
    GameObject* mark = s.CreateObject(onShowsOn ? "On" : "Off", o->transform());
    ui::Stretch(mark);
    auto* markImage = mark->AddComponent<Image>();
    markImage->sprite = onShowsOn ? "ui_switch_on" : "ui_switch_off";
    markImage->raycastTarget = false;
    toggle->graphic = markImage;
    return toggle;
}

// A track with a gold fill and a round handle; the slider takes presses a little around the thin track.
Slider* SliderRow(Scene& s, Transform* card, const char* name, const char* caption, float y) {
    Text* label = RowLabel(s, card, name, caption, y);
    constexpr Vector2 Track{300, 36};
    GameObject* o = s.CreateObject("Slider", label->transform());
    ui::Place(o, {0.5f, 0.5f}, {RowControlX - 60, 0}, {Track.x + 80, 100});
    auto* hitArea = o->AddComponent<Image>();
    hitArea->color = Color(0, 0, 0, 0);  // takes the presses around the thin track
    auto* slider = o->AddComponent<Slider>();

    GameObject* track = Plate(s, "Track", o->transform(), {0, 0}, Track, Color(0.10f, 0.09f, 0.13f, 1), 18);
    GameObject* fillObj = s.CreateObject("Fill", track->transform());
    ui::Stretch(fillObj)->sizeDelta = {-8, -8};
    auto* fill = fillObj->AddComponent<Image>();
    fill->color = Gold;
    fill->cornerRadius = 14;
    fill->type = Image::Type::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->raycastTarget = false;
    slider->fill = fill;

    // The handle's middle travels the track less its round ends.
    GameObject* handleArea = s.CreateObject("HandleArea", o->transform());
    ui::Place(handleArea, {0.5f, 0.5f}, {0, 0}, {Track.x - Track.y, Track.y});
    GameObject* handle = s.CreateObject("Handle", handleArea->transform());
    ui::Place(handle, {0, 0.5f}, {0, 0}, {66, 66});
    auto* knob = handle->AddComponent<Image>();
    knob->color = ui::Ink;
    knob->cornerRadius = 33;
    knob->raycastTarget = false;
    GameObject* face = s.CreateObject("Face", handle->transform());
    ui::Stretch(face)->sizeDelta = {-14, -14};
    auto* faceImage = face->AddComponent<Image>();
    faceImage->color = Color::White();
    faceImage->cornerRadius = 26;
    faceImage->raycastTarget = false;
    slider->handle = handle->GetComponent<RectTransform>();
    return slider;
}

// The settings card fits the modal zone at the large interface's full scale.
SettingsPanel* BuildSettingsScreen(Scene& s, Transform* screens) {
    GameObject* holder = s.CreateObject("Settings", screens);
    ui::Stretch(holder);
    auto* settings = holder->AddComponent<SettingsPanel>();
    if (const GameData* data = Resources::Load<GameData>("GameData")) {
        settings->privacyPolicyUrl = data->privacyPolicyUrl;
        settings->termsOfUseUrl = data->termsOfUseUrl;
    }

    GameObject* screen = ui::Panel(s, "SettingsScreen", holder->transform(), Veil);
    GameObject* cardObj = Plate(s, "Card", screen->transform(), {0, -90}, {830, 1240}, Card, 48);
    Transform* card = cardObj->transform();
    Label(s, "Title", card, "SETTINGS", 90, {0, 520}, {760, 130}, Gold);
    settings->soundToggle = SwitchRow(s, card, "Sound", "Sound", 380);
    settings->hapticsToggle = SwitchRow(s, card, "Vibration", "Vibration", 260);
    settings->volumeSlider = SliderRow(s, card, "Volume", "Volume", 140);
    settings->largeInterfaceToggle = SwitchRow(s, card, "LargeInterface", "Large interface", 20, true);

    GameObject* pages = s.CreateObject("Pages", card);
    ui::Stretch(pages);
    Button* privacy = PageButton(s, "PrivacyButton", pages->transform(), "Privacy policy", {0, -150});
    Button* terms = PageButton(s, "TermsButton", pages->transform(), "Terms of use", {0, -290});
    Button* done = BigButton(s, "DoneButton", card, "Done", {0, -480}, {420, 140}, "demo_button", 64);
    settings->PrivacySettingsbutton = privacy;
    settings->Otherbuttonset = pages;
    settings->screen = screen;
    ui::ScaleModalWithInterface(screen, cardObj);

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
    settings->volumeSlider->onValueChanged.AddListener(
        [panel](float v) {
            if (!panel) return;
            panel->updateVolume(v);
            // A tick at the level just chosen, not one for every frame of the drag.
            static float lastTick = -1;
            const float now = Time::unscaledTime();
            if (now - lastTick > 0.12f || now < lastTick) {
                lastTick = now;
                Audio::Current().PlayOneShot("button");
            }
        },
        holder);
    settings->largeInterfaceToggle->onValueChanged.AddListener(
        [panel, click](bool) {
            click();
            if (panel) panel->UpdateLargeInterface();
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

// The pause screen, over the battle and under the settings it opens. Its card fits the modal zone at
// the large interface's full scale; Quit game is there only where a program may end itself.
PauseMenu* BuildPauseScreen(Scene& s, Transform* screens, BattleClock& clock) {
    GameObject* holder = s.CreateObject("PauseMenu", screens);
    ui::Stretch(holder);
    auto* menu = holder->AddComponent<PauseMenu>();
    menu->clock = &clock;

    struct Entry {
        const char* name;
        const char* caption;
        void (PauseMenu::*press)();
    };
    std::vector<Entry> entries = {
        {"RestartButton", "Restart level", &PauseMenu::RestartLevel},
        {"SettingsButton", "Settings", &PauseMenu::OpenSettings},
        {"StartScreenButton", "Start screen", &PauseMenu::QuitToStartScreen},
    };
    if (CanQuitProgram()) entries.push_back({"QuitButton", "Quit game", &PauseMenu::QuitGame});

    constexpr float Title = 250, ResumeRow = 200, Row = 150, Bottom = 60;
    const float height = Title + ResumeRow + Row * static_cast<float>(entries.size()) + Bottom;
    GameObject* screen = ui::Panel(s, "PauseScreen", holder->transform(), Veil);
    GameObject* cardObj = Plate(s, "Card", screen->transform(), {0, -10}, {760, height}, Card, 48);
    Transform* card = cardObj->transform();
    float y = height / 2 - Title / 2 - 10;
    Label(s, "Title", card, "PAUSED", 110, {0, y}, {700, 150}, Gold);
    y -= Title / 2 + ResumeRow / 2;
    Ref<PauseMenu> pauses = menu;
    auto wire = [&](Button* b, void (PauseMenu::*press)()) {
        b->onClick.AddListener(
            [pauses, press] {
                Audio::Current().PlayOneShot("button");
                if (pauses) (pauses.get()->*press)();
            },
            holder);
    };
    wire(BigButton(s, "ResumeButton", card, "Resume", {0, y}, {560, 170}, "demo_button", 72),
         &PauseMenu::Resume);
    y -= ResumeRow / 2 + Row / 2;
    for (const Entry& e : entries) {
        wire(BigButton(s, e.name, card, e.caption, {0, y}, {560, 126}, "ui_button_blue", 54), e.press);
        y -= Row;
    }
    menu->screen = screen;
    ui::ScaleModalWithInterface(screen, cardObj);
    screen->SetActive(false);
    return menu;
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
    GameObject* cardObj = Plate(s, "Card", root->transform(), {0, 40}, {960, 880}, Card, 48);
    Transform* card = cardObj->transform();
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
    Text* bonus = Label(s, "BonusCoins", card, "", 40, {0, -148}, {900, 50}, Gold);
    bonus->gameObject()->SetActive(false);
    panel->BonusCoinsText = bonus;
    ui::ScaleModalWithInterface(root, cardObj);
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
        c.cameraMode = cam["mode"].Enum(c.cameraMode);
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
    BuildRewardLabels(s, hud, *gm, c);

    auto* clock = s.CreateObject("BattleClock")->AddComponent<BattleClock>();
    GameObject* screensObj = s.CreateObject("Screens");
    screensObj->AddComponent<Canvas>()->sortingOrder = ScreensCanvasOrder;
    BuildResultPanels(s, screensObj->transform(), *hub);
    PauseMenu* pause = BuildPauseScreen(s, screensObj->transform(), *clock);
    SettingsPanel* settings = BuildSettingsScreen(s, screensObj->transform());
    pause->settings = settings;
    BuildSettingsButton(s, *hub, *settings);
    BuildTopRight(s, hud, c, *clock, *pause);

    BuildCamera(*gm, c);
    return true;
}

}  // namespace game
