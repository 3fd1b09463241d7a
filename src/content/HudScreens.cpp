/*
 * Reads hud.json and legal.json and builds from them the HUD and the screens above it: wave
 * display, speed and pause controls, reward labels, result panels, pause menu, settings and level
 * map. ReadHudContent checks the files and returns one HudContent; BuildHudScreens turns that into
 * objects in a level that already has its GameManager and CanvasData. The builders create objects,
 * hand their references to the presentation components and connect buttons and events through Refs
 * that are tested when the event fires. The two canvases differ in order, and on the upper one the
 * order of creation decides which screen covers which.
 */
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
#include "presentation/InterfaceScale.h"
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
// The hints' canvas has a default order of 5, between these two: above the HUD, below the result,
// pause and settings screens.
constexpr int ScreensCanvasOrder = 10;
std::string LevelText(int n) {
    return "Level " + std::to_string(n);
}

// Top-centre of the top bar: "LEVEL n", the wave label k/N and the bar under it. Its size leaves the
// corners room to grow with the large interface: the coin balance on the left, the speed and pause
// controls on the right.
WaveUImanager* BuildWaveDisplay(Scene& s, Transform* hud, const HudLook::WaveDisplay& l) {
    GameObject* root = s.CreateObject("WaveDisplay", hud);
    ui::Place(root, l.box);
    auto* display = root->AddComponent<WaveUImanager>();
    ui::Plate(s, "Plate", root->transform(), l.plate);
    Label(s, "LevelCaption", root->transform(), LevelText(LevelNumberShown()), l.level);
    Label(s, "WaveCaption", root->transform(), "WAVE", l.wave);
    // Starts empty; the text is filled in through the WaveUImanager that receives it here.
    display->WavesText = Label(s, "WavesText", root->transform(), "", l.count);

    GameObject* bar = ui::Plate(s, "WaveBar", root->transform(), l.bar);
    GameObject* inner = s.CreateObject("Inner", bar->transform());
    // Here and in the slider below, the fill's "size" is an inset: the inner area is the bar less
    // that much in all, half of it on each side.
    ui::Stretch(inner)->sizeDelta = -l.fill.size;
    GameObject* fill = s.CreateObject("Fill", inner->transform());
    RectTransform* fillRect = ui::Stretch(fill);
    // The pivot on the left edge makes the bar grow to the right instead of out from its middle.
    fillRect->pivot = {0, 0.5f};
    auto* fillImage = fill->AddComponent<Image>();
    fillImage->color = l.fill.colour;
    fillImage->cornerRadius = l.fill.radius;
    fillImage->raycastTarget = false;
    auto* slider = bar->AddComponent<CustomImageSlider>();
    slider->recttransform = fillRect;
    slider->image = fillImage;
    // The fill stretches over the inner area, so its size is given as a difference from it. A bar
    // 400 wide with an inset of 8 has an inner width of 392: -392 leaves nothing, and 0 covers it
    // all.
    slider->startvalue = l.bar.size.x - l.fill.size.x;  // the inner width: empty at 0
    slider->endvalue = 0;
    // Sets the empty state now, so that the bar does not show full before the slider gets its
    // first value.
    fillRect->sizeDelta.x = -slider->startvalue;
    display->CustomImageSlider = slider;
    // Must come before the next line, which fetches the InterfaceScale this call puts on the
    // object.
    ui::ScaleWithInterface(root, l.box.anchor);
    // `growBetween` is a pair of horizontal limits, left in x and right in y; vertically the
    // display may use the full 1920.
    root->GetComponent<InterfaceScale>()->zone = {{l.growBetween.x, 0}, {l.growBetween.y, 1920}};
    return display;
}

// Top-right of the top bar: the 2x speed switch, then the pause control in the corner. The keys
// (P, Space, Escape, the phone's back key) do what a back key does on the pause screen.
void BuildTopRight(Scene& s, Transform* hud, const HudContent& c, BattleClock& clock, PauseMenu& menu) {
    const HudLook::TopRight& l = c.look.topRight;
    const float Size = l.size, Gap = l.gap, Margin = l.margin;
    GameObject* group = s.CreateObject("TopRight", hud);
    // Two squares with a gap between them: size 100 and gap 20 make 220, and the group's middle
    // then lies 110 plus the margin in from the right edge.
    const float width = 2 * Size + Gap;
    ui::Place(group, {1, 1}, {-Margin - width / 2, l.y}, {width, Size});

    GameObject* speed = s.CreateObject("SpeedToggle", group->transform());
    // Offsets from the group's middle: with size 100 and gap 20 the switch is at -60 and the pause
    // button at +60.
    ui::Place(speed, {0.5f, 0.5f}, {-(Size + Gap) / 2, 0}, {Size, Size});
    speed->AddComponent<Image>()->sprite = l.speed;
    auto* fast = speed->AddComponent<Toggle>();
    GameObject* on = s.CreateObject("On", speed->transform());
    ui::Stretch(on);
    auto* onImage = on->AddComponent<Image>();
    onImage->sprite = l.speedOn;
    onImage->raycastTarget = false;
    // The ON picture covers the plain one exactly while the toggle is on, so the two pictures must
    // show the same outline.
    fast->graphic = onImage;
    // The listener keeps a Ref, not the plain reference, and tests it on each press, so a clock
    // that is gone is skipped.
    Ref<BattleClock> held = &clock;
    fast->onValueChanged.AddListener(
        [held](bool twice) {
            Audio::Current().PlayOneShot("button");
            if (held) held->SetFast(twice);
        },
        speed);

    GameObject* pause = s.CreateObject("PauseButton", group->transform());
    ui::Place(pause, {0.5f, 0.5f}, {(Size + Gap) / 2, 0}, {Size, Size});
    pause->AddComponent<Image>()->sprite = l.pause;
    Ref<PauseMenu> pauses = &menu;
    pause->AddComponent<Button>()->onClick.AddListener(
        [pauses] {
            Audio::Current().PlayOneShot("button");
            if (pauses) pauses->Pause();
        },
        pause);
    // The pair is scaled as one group about its top-right corner, so growing keeps the gap in
    // proportion and the corner in place.
    ui::ScaleWithInterface(group, {1, 1});

    auto* keys = hud->gameObject()->AddComponent<KeyCodeCommands>();
    // Events are not copied with their listeners: the list is complete before any is wired.
    keys->keyCodesDefined.resize(c.pauseKeys.size());
    for (std::size_t i = 0; i < c.pauseKeys.size(); ++i) {
        keys->keyCodesDefined[i].keycode = c.pauseKeys[i];
        keys->keyCodesDefined[i].WhatToDo.AddListener(
            [pauses] {
                // The keys call PauseKey, where the button on screen calls Pause: a key also has
                // to act while the pause screen is already open.
                if (pauses) pauses->PauseKey();
            },
            hud->gameObject());
    }
}

// "+2$" over every zombie that falls, in gold, rising and fading.
void BuildRewardLabels(Scene& s, Transform* hud, GameManager& gm, const HudContent& c) {
    // The labels are a fixed pool made up front; a kill reuses one of them instead of creating an
    // object. A count of 0 in the content simply gives an empty pool.
    GameObject* root = s.CreateObject("RewardLabels", hud);
    ui::Stretch(root);
    root->SetActive(false);  // its creation fills the queue: the labels come first
    auto* panel = root->AddComponent<MoneyCountPanel>();
    for (int i = 0; i < c.bonusLabels; ++i) {
        GameObject* o = s.CreateObject("Bonus", root->transform());
        // The box is one and a half times the font's height, so a font size of 40 gets 60.
        ui::Place(o, {0, 0}, {0, 0}, {c.bonusWidth, c.bonusFontSize * 1.5f});
        o->AddComponent<CanvasGroup>();
        auto* b = o->AddComponent<Bonus>();
        b->parent = o;
        b->bonustext = Label(s, "Text", o->transform(), "", c.bonusFontSize, {0, 0},
                             {c.bonusWidth, c.bonusFontSize * 1.5f}, c.bonusColor);
        b->rise = c.bonusRise;
        b->lifetime = c.bonusLifetime;
        // Each label waits switched off in the queue until a payment plays it.
        o->SetActive(false);
        panel->BonusQueue.bonuses.emplace_back(b);
    }
    root->SetActive(true);
    // A kill pays what the battle's rules say (double coins included): the label shows what the
    // balance rose by, over the zombie's head, where the coin burst starts.
    CoinsManager* coins = s.FindObjectOfType<CoinsManager>(true);
    // Without a coin account the pool stays, but nothing is connected to play it.
    if (!coins) return;
    // The note one listener leaves for the other: the death says where and at what balance, the
    // next change of the balance says how much was paid.
    struct Kill {
        bool pending = false;
        Vector3 at{0, 0, 0};
        float balanceBefore = 0;
    };
    // Both listeners outlive this function and must see the same note, so it is held by a shared
    // pointer that each captures.
    auto kill = std::make_shared<Kill>();
    Ref<CoinsManager> account = coins;
    // Relies on the death being announced before it is paid: the balance noted here has to be the
    // one without the reward. If payment came first, the difference below would be 0 and no label
    // would show.
    gm.OnZombiesDied.AddListener(
        [kill, account](CharacterHandler* zombie) {
            // The position is copied now, since the zombie itself may be gone by the time the
            // label plays.
            if (!zombie || !account) return;
            *kill = {true, zombie->transform()->Position() + Vector3(0, 0.9f, 0), account->coins()};
        },
        root);
    Ref<MoneyCountPanel> labels = panel;
    coins->OnmoneyValueChanged.AddListener(
        [kill, account, labels] {
            // A change of the balance that follows no kill, such as a purchase, finds nothing
            // pending and shows no label.
            if (!kill->pending || !account || !labels) return;
            // Cleared before anything else, so one death gives at most one label, whatever the
            // balance does afterwards.
            kill->pending = false;
            // A balance of 10 at the death and 12 now gives a label for 2. A change that is zero
            // or negative uses up the note without showing anything.
            const float paid = account->coins() - kill->balanceBefore;
            if (paid > 0) labels->BonusQueue.playbonus(paid, kill->at);
        },
        root);
}

// Adds the camera controller to the game manager's main camera and copies the content's limits
// into it. Without a camera the level is simply left without one.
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
    // The castle must already be in place. Without its handler the controller gets neither target
    // nor offset here.
    if (gm.castleHandler) {
        Transform* castle = gm.castleHandler->Transform();
        // With the camera at (0, 12, -8) and the castle at (0, 0, 2), the offset kept is (0, 12,
        // -10). Both offsets start out equal.
        follow->target = castle;
        // Where the level put the camera is the view it keeps over the castle.
        follow->offset = follow->minigameOffset = cam->transform()->Position() - castle->Position();
    }
}

// The common start of a settings row. The switch or slider is then made a child of this label, so
// moving the row's box moves its control along with it.
Text* RowLabel(Scene& s, Transform* card, const char* name, const char* caption, const ui::Box& row) {
    Text* label = Label(s, name, card, caption, row);
    label->alignment.h = HAlign::Left;
    return label;
}

// `onShowsOn`: the switch's mark is its ON face. The sound and vibration switches are the other way
// round: on while their feature is off, so their mark is the OFF face.
Toggle* SwitchRow(Scene& s, Transform* card, const HudLook::Settings& l, const char* name,
                  const char* caption, const ui::Box& row, bool onShowsOn = false) {
    // Builds the row's label first, then the switch as its child, `controlX` away from the label's
    // middle.
    Text* label = RowLabel(s, card, name, caption, row);
    GameObject* o = s.CreateObject("Switch", label->transform());
    ui::Place(o, {0.5f, 0.5f}, {l.controlX, 0}, l.toggle.size);
    // The picture underneath is the opposite of the mark. With `onShowsOn` false, a toggle that is
    // off shows the ON face, and turning it on lays the OFF face over it.
    o->AddComponent<Image>()->sprite = onShowsOn ? l.switchOff : l.switchOn;
    auto* toggle = o->AddComponent<Toggle>();
    GameObject* mark = s.CreateObject(onShowsOn ? "On" : "Off", o->transform());
    // The mark fills the switch exactly, so the face below does not show around it.
    ui::Stretch(mark);
    auto* markImage = mark->AddComponent<Image>();
    markImage->sprite = onShowsOn ? l.switchOn : l.switchOff;
    // The mark leaves the presses to the switch beneath it.
    markImage->raycastTarget = false;
    toggle->graphic = markImage;
    return toggle;
}

// A track with a fill and a round handle; the slider takes presses a little around the thin track.
Slider* SliderRow(Scene& s, Transform* card, const HudLook::Settings& l, const char* name,
                  const char* caption, const ui::Box& row) {
    // Builds the label, a transparent press area, the track with its fill, and the handle, in the
    // order in which they must lie over each other.
    Text* label = RowLabel(s, card, name, caption, row);
    GameObject* o = s.CreateObject("Slider", label->transform());
    // The slider's own box holds an offset from the shared control column, so it can be shifted
    // without moving the switches.
    ui::Place(o, {0.5f, 0.5f}, {l.controlX + l.slider.at.x, l.slider.at.y}, l.slider.size);
    auto* hitArea = o->AddComponent<Image>();
    hitArea->color = Color(0, 0, 0, 0);  // takes the presses around the thin track
    auto* slider = o->AddComponent<Slider>();

    GameObject* track = ui::Plate(s, "Track", o->transform(), l.track);
    GameObject* fillObj = s.CreateObject("Fill", track->transform());
    // The fill lies inside the track by half the inset on each side, the same convention as the
    // wave bar's.
    ui::Stretch(fillObj)->sizeDelta = -l.fill.size;
    auto* fill = fillObj->AddComponent<Image>();
    fill->color = l.fill.colour;
    fill->cornerRadius = l.fill.radius;
    // The picture keeps its full size and is cut off at the value, so its rounded left end stays
    // the same at any setting.
    fill->type = Image::Type::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->raycastTarget = false;
    slider->fill = fill;

    // The handle's middle travels the track less its round ends.
    const Vector2 trackSize = l.track.size;
    GameObject* handleArea = s.CreateObject("HandleArea", o->transform());
    // For a track of 300 by 20 the area is 280 wide: the handle's middle runs from 10 inside the
    // left end to 10 inside the right one, where the round ends have their centres.
    ui::Place(handleArea, {0.5f, 0.5f}, {0, 0}, {trackSize.x - trackSize.y, trackSize.y});
    GameObject* handle = s.CreateObject("Handle", handleArea->transform());
    // Anchored at the left end of its area, which is the place for the lowest value.
    ui::Place(handle, {0, 0.5f}, {0, 0}, l.handle.size);
    auto* knob = handle->AddComponent<Image>();
    knob->color = l.handle.colour;
    knob->cornerRadius = l.handle.radius;
    knob->raycastTarget = false;
    GameObject* face = s.CreateObject("Face", handle->transform());
    // Inset in the handle, so the handle's own colour is left as a rim around the face.
    ui::Stretch(face)->sizeDelta = -l.face.size;
    auto* faceImage = face->AddComponent<Image>();
    faceImage->color = l.face.colour;
    faceImage->cornerRadius = l.face.radius;
    faceImage->raycastTarget = false;
    slider->handle = handle->GetComponent<RectTransform>();
    return slider;
}

// The settings card fits the modal zone at the large interface's full scale.
SettingsPanel* BuildSettingsScreen(Scene& s, Transform* screens, const HudContent& content) {
    const HudLook& look = content.look;
    const HudLook::Settings& l = look.settings;
    // The component and the listeners' owner is this holder, which stays active; only the screen
    // below it is switched on and off. Put on the screen itself, the panel would be off whenever
    // it is closed.
    GameObject* holder = s.CreateObject("Settings", screens);
    ui::Stretch(holder);
    auto* settings = holder->AddComponent<SettingsPanel>();
    settings->privacyPolicy = content.privacyPolicy;
    settings->termsOfUse = content.termsOfUse;

    GameObject* screen = ui::Panel(s, "SettingsScreen", holder->transform(), look.veil);
    // The pages take the card's place, on a card of the same size.
    GameObject* pageObj = ui::Plate(s, "PageCard", screen->transform(), l.card);
    // Title and body start empty: one card serves both the privacy policy and the terms, and gets
    // its text when one of them is opened.
    settings->pageTitle = Label(s, "Title", pageObj->transform(), "", l.title);
    settings->pageBody = Label(s, "Body", pageObj->transform(), "", l.pageBody, 0);
    settings->pageBody->alignment.h = HAlign::Left;  // paragraphs read from their left edge
    Button* back = ui::SpriteButton(s, "BackButton", pageObj->transform(), "Back", l.done);
    settings->pageCard = pageObj;
    // The screen starts with the settings card showing and the page card off, since both lie in
    // the same place.
    pageObj->SetActive(false);
    GameObject* cardObj = ui::Plate(s, "Card", screen->transform(), l.card);
    settings->settingsCard = cardObj;
    Transform* card = cardObj->transform();
    Label(s, "Title", card, "SETTINGS", l.title);
    // This toggle and the next are on while their feature is off, so their value must be read the
    // other way round from the Large interface switch.
    settings->soundToggle = SwitchRow(s, card, l, "Sound", "Sound", l.sound);
    settings->hapticsToggle = SwitchRow(s, card, l, "Vibration", "Vibration", l.vibration);
    settings->volumeSlider = SliderRow(s, card, l, "Volume", "Effects", l.volume);
    settings->musicVolumeSlider = SliderRow(s, card, l, "MusicVolume", "Music", l.music);
    settings->largeInterfaceToggle =
        SwitchRow(s, card, l, "LargeInterface", "Large interface", l.largeInterface, true);

    // The two links are grouped under one object so that the panel can treat them as a set; Done
    // is outside it, directly on the card, and does not depend on them.
    GameObject* pages = s.CreateObject("Pages", card);
    ui::Stretch(pages);
    Button* privacy = ui::SpriteButton(s, "PrivacyButton", pages->transform(), "Privacy policy", l.privacy);
    Button* terms = ui::SpriteButton(s, "TermsButton", pages->transform(), "Terms of use", l.terms);
    Button* done = ui::SpriteButton(s, "DoneButton", card, "Done", l.done);
    settings->PrivacySettingsbutton = privacy;
    settings->Otherbuttonset = pages;
    settings->screen = screen;
    ui::ScaleModalWithInterface(screen, cardObj);  // the page card is the same box, and grows alike

    // The listeners below all go through this Ref and test it, so none of them relies on the panel
    // still being there.
    Ref<SettingsPanel> panel = settings;
    // Captures nothing, so each listener can hold its own copy after this function has returned.
    auto click = [] { Audio::Current().PlayOneShot("button"); };
    // The new state is applied before the sound is asked for; the other way round, the click would
    // follow the old setting.
    settings->soundToggle->onValueChanged.AddListener(
        [panel](bool) {
            if (!panel) return;
            panel->updateSound();
            Audio::Current().PlayOneShot("button");  // heard only when sound just came on
        },
        holder);
    // Sound and vibration are separate settings, so the click is played whatever this switch is
    // set to.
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
            // Unscaled time keeps the ticks evenly spaced whatever speed the battle clock has set.
            const float now = Time::unscaledTime();
            // After a tick at 1.00 s, changes at 1.05 and 1.10 are silent and one at 1.13 ticks
            // again. `lastTick` is static and outlives the level, so a clock that reads lower than
            // it must also tick, or the slider would stay silent until the time caught up.
            if (now - lastTick > 0.12f || now < lastTick) {
                lastTick = now;
                Audio::Current().PlayOneShot("button");
            }
        },
        holder);
    // The music itself is what a player hears change: no tick.
    settings->musicVolumeSlider->onValueChanged.AddListener(
        [panel](float v) {
            if (panel) panel->updateMusicVolume(v);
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
    // Goes back from a page to the settings card; Done, on the card itself, closes the whole
    // screen.
    back->onClick.AddListener(
        [panel, click] {
            click();
            if (panel) panel->ClosePage();
        },
        holder);
    done->onClick.AddListener(
        [panel, click] {
            click();
            if (panel) panel->Close();
        },
        holder);
    // Hidden only after everything is built and connected; the panel opens it.
    screen->SetActive(false);
    return settings;
}

// The pause screen, over the battle and under the settings it opens. Its card fits the modal zone at
// the large interface's full scale; Quit game is there only where a program may end itself.
PauseMenu* BuildPauseScreen(Scene& s, Transform* screens, BattleClock& clock, const HudLook& look) {
    // The card's height follows from the number of buttons, so the entries must be complete before
    // it is computed.
    const HudLook::Pause& l = look.pause;
    GameObject* holder = s.CreateObject("PauseMenu", screens);
    ui::Stretch(holder);
    auto* menu = holder->AddComponent<PauseMenu>();
    // The menu holds the same clock as the speed switch, so both act on one state.
    menu->clock = &clock;

    // A button's object name, its caption and the PauseMenu method it calls, so that a new entry
    // needs only one more line in the list.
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

    const float Title = l.titleRow, ResumeRow = l.resumeRow, Row = l.buttonRow, Bottom = l.bottom;
    // With rows of 120 for the title, 140 for Resume and 110 for each button, and 40 at the
    // bottom, three buttons make a card 630 high and a fourth makes it 740.
    const float height = Title + ResumeRow + Row * static_cast<float>(entries.size()) + Bottom;
    GameObject* screen = ui::Panel(s, "PauseScreen", holder->transform(), look.veil);
    // Works on a copy: the look is shared content, and only this card's height is replaced.
    ui::Box cardBox = l.card;
    cardBox.size.y = height;
    GameObject* cardObj = ui::Plate(s, "Card", screen->transform(), cardBox);
    Transform* card = cardObj->transform();
    // Top to bottom, each in the middle of its row.
    auto row = [](ui::Box b, float y) {
        b.at.y = y;
        return b;
    };
    // `y` is measured upwards from the card's middle and marks the middle of the current row. For
    // the 630 card and no `top`, the title is at 315 - 60 = 255. A `top` above 0 moves all rows
    // down without making the card taller, so it comes out of the space at the bottom.
    float y = height / 2 - Title / 2 - l.top;
    Label(s, "Title", card, "PAUSED", row(l.title, y));
    // From one row's middle to the next is half of each row: 255 - 60 - 70 = 125 for Resume.
    y -= Title / 2 + ResumeRow / 2;
    Ref<PauseMenu> pauses = menu;
    // The helper itself is used only in this function and may capture by reference; the listener
    // it adds lives on, so it takes the Ref and the method pointer by value.
    auto wire = [&](Button* b, void (PauseMenu::*press)()) {
        b->onClick.AddListener(
            [pauses, press] {
                Audio::Current().PlayOneShot("button");
                if (pauses) (pauses.get()->*press)();
            },
            holder);
    };
    wire(ui::SpriteButton(s, "ResumeButton", card, "Resume", row(l.resume, y)), &PauseMenu::Resume);
    // Continues the example: 125 - 70 - 55 = 0 for the first button, then -110 and -220. The last
    // row ends at -275, which leaves the 40 above the card's edge at -315.
    y -= ResumeRow / 2 + Row / 2;
    for (const Entry& e : entries) {
        wire(ui::SpriteButton(s, e.name, card, e.caption, row(l.button, y)), e.press);
        y -= Row;
    }
    // Like the settings, the menu sits on an active holder and switches this screen.
    menu->screen = screen;
    ui::ScaleModalWithInterface(screen, cardObj);
    screen->SetActive(false);
    return menu;
}

// At the start panel's top-right corner: the corner of its card when it has one.
void BuildSettingsButton(Scene& s, CanvasData& hub, SettingsPanel& settings, const HudLook::Settings& l) {
    // The start panel must have been built and entered in the hub before this runs; without one
    // there is no place for the button and nothing is built.
    GameObject* start = hub.StartUI.get();
    if (!start) return;
    // Found by name, so the start panel's card has to be called "Card" for the button to sit in
    // its corner.
    Transform* cardT = start->transform()->Find("Card");
    const RectTransform* card = cardT ? cardT->gameObject()->GetComponent<RectTransform>() : nullptr;
    GameObject* gear = s.CreateObject("SettingsButton", start->transform());
    const Vector2 size = l.gear.size;
    // For a card 800 wide centred at 0, a button 80 wide and a margin of 20, the button's middle
    // is 400 - 40 - 20 = 340 to the right. This counts on a card with a single anchor point and
    // its pivot in the middle, because half its size is added to its position.
    if (card) {
        // Inside the card's corner, on the card's own anchor.
        ui::Place(gear, card->anchorMin,
                  card->anchoredPosition + card->sizeDelta * 0.5f - size * 0.5f - l.gearMargin, size);
    } else {
        // Without a card, the same distance is kept from the panel's own top-right corner.
        ui::Place(gear, {1, 1}, -size * 0.5f - l.gearMargin, size);
    }
    gear->AddComponent<Image>()->sprite = l.gear.sprite;
    Ref<SettingsPanel> panel = &settings;
    // Unlike the keys and the pause button, this opens the settings directly, without the pause
    // menu.
    gear->AddComponent<Button>()->onClick.AddListener(
        [panel] {
            Audio::Current().PlayOneShot("button");
            if (panel) panel->Open();
        },
        gear);
}

// The part that victory and defeat have in common: veil, card, title, level line and coin count.
// PanelT must have CoinsCollectedText and BonusCoinsText; the caller adds its own buttons to the
// child named "Card". Unlike the settings, the component sits on the very object that is hidden,
// so the panel becomes active only when it is shown.
template <class PanelT>
PanelT* ResultScreen(Scene& s, Transform* screens, const HudLook& look, const char* name, const char* title,
                     Color titleColour, const std::string& levelLine, Vector2 cardSize) {
    const HudLook::Results& l = look.results;
    GameObject* root = ui::Panel(s, name, screens, look.veil);
    auto* panel = root->AddComponent<PanelT>();
    // Box copies again: size and title colour differ between the two panels, while the look they
    // come from is shared.
    ui::Box cardBox = l.card;
    cardBox.size = cardSize;
    GameObject* cardObj = ui::Plate(s, "Card", root->transform(), cardBox);
    Transform* card = cardObj->transform();
    ui::Box titleBox = l.title;
    titleBox.colour = titleColour;
    Label(s, "Title", card, title, titleBox);
    Label(s, "Level", card, levelLine, l.level);
    Label(s, "CoinsLabel", card, "Coins collected", l.coinsLabel);
    GameObject* coin = s.CreateObject("Coin", card);
    ui::Place(coin, l.coin);
    auto* coinImage = coin->AddComponent<Image>();
    coinImage->sprite = l.coin.sprite;
    coinImage->raycastTarget = false;
    Text* coins = Label(s, "Coins", card, "0", l.coins);
    // Left aligned, so that the number starts at the same distance from the coin however many
    // digits it has.
    coins->alignment.h = HAlign::Left;
    panel->CoinsCollectedText = coins;
    Text* bonus = Label(s, "BonusCoins", card, "", l.bonus);
    // Stays off, because there is a bonus line only when there is a bonus to name.
    bonus->gameObject()->SetActive(false);
    panel->BonusCoinsText = bonus;
    ui::ScaleModalWithInterface(root, cardObj);
    root->SetActive(false);
    return panel;
}

// Builds both result panels at once, hidden, and enters them in the hub, through which they are
// reached when the battle ends.
void BuildResultPanels(Scene& s, Transform* screens, CanvasData& hub, const HudLook& look) {
    const HudLook::Results& l = look.results;
    const int shown = LevelNumberShown();
    auto* win = ResultScreen<WinPanel>(s, screens, look, "WinPanel", "VICTORY!", l.win,
                                       LevelText(shown) + " cleared", l.winCard);
    // The name is the one ResultScreen gives its card; changing it there breaks this lookup and
    // the one for defeat.
    Transform* winCard = win->transform()->Find("Card");
    win->ReloadLevelButton = ui::SpriteButton(s, "ReplayButton", winCard, "Replay", l.replay);
    win->NextLevelButton = ui::SpriteButton(s, "NextLevelButton", winCard, "Next level", l.next);
    // The stars sit over the card's top edge; each earned one drops onto its empty place.
    GameObject* row = s.CreateObject("Stars", winCard);
    ui::Place(row, l.stars);
    for (int i = 0; i < 3; ++i) {
        ui::Box star = l.star;
        // With a spacing of 150 the stars stand at -150, 0 and 150; only the middle one is raised
        // by the lift.
        star.at = {(static_cast<float>(i) - 1) * l.starSpacing, i == 1 ? l.starLift : 0.f};
        star.sprite = l.starOff;
        // The empty place is made first, so that the earned star, at the same spot, lies over it.
        ui::Picture(s, "Empty", row->transform(), star);
        star.sprite = l.starOn;
        Image* earned = ui::Picture(s, "Earned", row->transform(), star);
        // Made invisible through its alpha and left active, so that the panel can bring it in by
        // changing the picture alone.
        earned->color.a = 0;
        // Added from left to right, so the first entry is the left star.
        win->EarnedStars.emplace_back(earned);
    }
    // BuildHudScreens reads this entry back to find the card the level map needs, so it must be
    // set before the map is built.
    hub.WinPanel = win;

    auto* fail = ResultScreen<FailPanel>(s, screens, look, "FailPanel", "DEFEAT", l.fail, LevelText(shown),
                                         l.card.size);
    Transform* failCard = fail->transform()->Find("Card");
    fail->ReasonText = Label(s, "Reason", failCard, std::string(FailPanel::CastleFellText), l.reason);
    fail->ReloadLevelButton = ui::SpriteButton(s, "TryAgainButton", failCard, "Try again", l.tryAgain);
    hub.FailPanel = fail;
}

// Reads all the positions, sizes and pictures of the HUD. It returns nothing: problems are noted
// on the file behind `root`, and the caller must ask that file whether it is still Ok before using
// the look.
void ReadLook(const ContentNode& root, HudLook& l) {
    // Comes first, because the boxes and result colours below are looked up in this palette.
    const ui::Palette colours = ui::ReadPalette(root["colors"]);
    // The second argument names the parts a box can't do without, as flags joined with |; 0 asks
    // for none of them.
    auto box = [&](const ContentNode& n, unsigned needs = 0) { return ui::ReadBox(n, colours, needs); };
    using ui::NeedsColour, ui::NeedsFont, ui::NeedsRadius, ui::NeedsSprite;
    // The veil is used directly and not through a box, so its absence has to be caught here. It is
    // reported only when "colors" is an object at all.
    if (auto it = colours.find("veil"); it != colours.end())
        l.veil = it->second;
    else if (root["colors"].IsObject())
        root["colors"]["veil"].Error("missing: it dims the field behind the panels");

    ContentNode wave = root["waveDisplay"];
    if (wave.RequireObject()) {
        HudLook::WaveDisplay& w = l.waveDisplay;
        w.box = box(wave["box"]);
        w.plate = box(wave["plate"], NeedsRadius | NeedsColour);
        w.level = box(wave["level"], NeedsFont);
        w.wave = box(wave["wave"], NeedsFont);
        w.count = box(wave["count"], NeedsFont);
        w.bar = box(wave["bar"], NeedsRadius | NeedsColour);
        w.fill = box(wave["fill"], NeedsRadius | NeedsColour);
        // Not a point but two horizontal limits, left then right, within the 1080 width.
        w.growBetween = wave["growBetween"].Vec2In({0, 0}, {1080, 1080}, w.growBetween);
    }
    ContentNode top = root["topRight"];
    if (top.RequireObject()) {
        HudLook::TopRight& t = l.topRight;
        // Zero or negative, because it is measured from the top edge downwards.
        t.y = top["y"].RequiredRange(-1920, 0);
        t.margin = top["margin"].RequiredRange(0, 500);
        t.gap = top["gap"].RequiredRange(0, 500);
        t.size = top["size"].RequiredRange(20, 500);
        t.speed = top["speed"].RequiredString();
        t.speedOn = top["speedOn"].RequiredString();
        t.pause = top["pause"].RequiredString();
    }
    ContentNode settings = root["settings"];
    if (settings.RequireObject()) {
        HudLook::Settings& t = l.settings;
        t.card = box(settings["card"], NeedsRadius | NeedsColour);
        t.title = box(settings["title"], NeedsFont);
        t.sound = box(settings["sound"], NeedsFont);
        t.vibration = box(settings["vibration"], NeedsFont);
        t.volume = box(settings["volume"], NeedsFont);
        t.music = box(settings["music"], NeedsFont);
        t.largeInterface = box(settings["largeInterface"], NeedsFont);
        t.controlX = settings["controlX"].RequiredRange(-1000, 1000);
        // Needs no sprite of its own, since the switch takes its two faces from switchOn and
        // switchOff.
        t.toggle = box(settings["switch"]);
        t.switchOn = settings["switchOn"].RequiredString();
        t.switchOff = settings["switchOff"].RequiredString();
        t.slider = box(settings["slider"]);
        t.track = box(settings["track"], NeedsRadius | NeedsColour);
        t.fill = box(settings["fill"], NeedsRadius | NeedsColour);
        t.handle = box(settings["handle"], NeedsRadius | NeedsColour);
        t.face = box(settings["face"], NeedsRadius | NeedsColour);
        t.privacy = box(settings["privacy"], NeedsFont | NeedsSprite);
        t.terms = box(settings["terms"], NeedsFont | NeedsSprite);
        t.done = box(settings["done"], NeedsFont | NeedsSprite);
        t.pageBody = box(settings["pageBody"], NeedsFont);
        t.gear = box(settings["gear"], NeedsSprite);
        t.gearMargin = settings["gearMargin"].RequiredRange(0, 500);
    }
    ContentNode pause = root["pause"];
    if (pause.RequireObject()) {
        HudLook::Pause& p = l.pause;
        p.card = box(pause["card"], NeedsRadius | NeedsColour);
        // The rows are heights, not positions; BuildPauseScreen adds them up to place the buttons
        // and size the card.
        ContentNode rows = pause["rows"];
        if (rows.RequireObject()) {
            p.top = rows["top"].RequiredRange(0, 1000);
            p.titleRow = rows["title"].RequiredRange(0, 1000);
            p.resumeRow = rows["resume"].RequiredRange(0, 1000);
            p.buttonRow = rows["button"].RequiredRange(0, 1000);
            p.bottom = rows["bottom"].RequiredRange(0, 1000);
        }
        p.title = box(pause["title"], NeedsFont);
        p.resume = box(pause["resume"], NeedsFont | NeedsSprite);
        p.button = box(pause["button"], NeedsFont | NeedsSprite);
    }
    ContentNode results = root["results"];
    if (results.RequireObject()) {
        HudLook::Results& r = l.results;
        // Read before the victory card, which takes this size when it gives none of its own.
        r.card = box(results["card"], NeedsRadius | NeedsColour);
        // The win's card is taller about the same middle: its stars and map control.
        r.winCard = results["winCard"]["size"].Vec2In({0, 0}, {1080, 1920}, r.card.size);
        r.title = box(results["title"], NeedsFont);
        r.win = ui::ReadColour(results["winColor"], colours);
        r.fail = ui::ReadColour(results["failColor"], colours);
        r.level = box(results["level"], NeedsFont);
        r.reason = box(results["reason"], NeedsFont);
        r.coinsLabel = box(results["coinsLabel"], NeedsFont);
        r.coin = box(results["coin"], NeedsSprite);
        r.coins = box(results["coins"], NeedsFont);
        r.bonus = box(results["bonus"], NeedsFont);
        r.replay = box(results["replay"], NeedsFont | NeedsSprite);
        r.next = box(results["next"], NeedsFont | NeedsSprite);
        r.tryAgain = box(results["tryAgain"], NeedsFont | NeedsSprite);
        r.stars = box(results["stars"]);
        // The box gives only the star's size; its place comes from starSpacing and starLift, its
        // picture from starOn and starOff.
        r.star = box(results["star"]);
        r.starSpacing = results["starSpacing"].RequiredRange(0, 500);
        // Optional: without it the three stars stand in a straight row.
        r.starLift = results["starLift"].Range(-200, 200, 0);
        r.starOn = results["starOn"].RequiredString();
        r.starOff = results["starOff"].RequiredString();
    }
    l.map = ReadMapLook(root["map"], colours);
}

}  // namespace

// Empty when either file is refused. The camera and the reward labels may be left out, and then
// keep the defaults of HudContent; the look and the two legal pages are required.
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
        // Each axis is a switch, followed or not, so 0.5 is refused. The loop stops at the first
        // bad axis to give one error and not three.
        for (int i = 0; i < 3; ++i)
            if (c.followAxes[i] != 0 && c.followAxes[i] != 1) {
                cam["followAxes"].Error("expected 0 or 1 for each axis");
                break;
            }
        c.panSpeed = cam["panSpeed"].Range(0, 10, c.panSpeed);
        c.zoomSpeed = cam["zoomSpeed"].Range(0, 10, c.zoomSpeed);
        c.minZoom = cam["minZoom"].Range(0.5f, 200, c.minZoom);
        c.maxZoom = cam["maxZoom"].Range(0.5f, 200, c.maxZoom);
        // Checked after both were read, so a lone minZoom above the default maxZoom is caught as
        // well.
        if (c.maxZoom < c.minZoom) cam["maxZoom"].Error("must not be below minZoom");
        // World units: the field is a few dozen across.
        c.panLimitMin = cam["panLimitMin"].Vec2In({-1000, -1000}, {1000, 1000}, c.panLimitMin);
        c.panLimitMax = cam["panLimitMax"].Vec2In({-1000, -1000}, {1000, 1000}, c.panLimitMax);
        if (c.panLimitMax.x < c.panLimitMin.x || c.panLimitMax.y < c.panLimitMin.y)
            cam["panLimitMax"].Error("must not be below panLimitMin");
    }

    for (ContentNode key : root["pauseKeys"].Elements()) {
        const std::string name = key.RequiredString();
        // RequiredString has already reported a value that is not a string; going on would add a
        // second error for the same key.
        if (!key.IsString()) continue;
        // SDL's own key names are expected, such as "Escape", "Space" or, for the phone's back
        // key, "AC Back".
        const SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
        if (code == SDLK_UNKNOWN) {
            key.Error("no key named " + Quoted(name));
            // An unknown name is left out of the list, but its error still refuses the whole file
            // below.
            continue;
        }
        c.pauseKeys.push_back(code);
    }

    ContentNode bonus = root["rewardLabels"];
    if (bonus.Exists()) {
        // 0 is allowed and turns the labels off.
        c.bonusLabels = bonus["count"].IntRange(0, 64, c.bonusLabels);
        c.bonusFontSize = bonus["fontSize"].Range(8, 300, c.bonusFontSize);
        c.bonusColor = bonus["color"].ColorValue(c.bonusColor);
        c.bonusRise = bonus["rise"].Range(-1000, 1000, c.bonusRise);
        c.bonusLifetime = bonus["lifetime"].Range(0, 10, c.bonusLifetime);
        c.bonusWidth = bonus["width"].Range(10, 1080, c.bonusWidth);
    }
    ReadLook(root, c.look);
    // Judged before the legal texts are opened, so problems in those show up only once hud.json is
    // accepted.
    if (!file->Ok()) return std::nullopt;

    auto legal =
        ContentFile::Load((std::filesystem::path(contentDir) / "legal.json").string(), "content/legal.json");
    if (!legal) return std::nullopt;
    // Reads one page into `out`: a title and a list of paragraphs joined into a single text, since
    // the settings page has one label for the body.
    auto page = [](const ContentNode& node, SettingsPanel::Page& out) {
        if (!node.RequireObject()) return;
        out.title = node["title"].RequiredString();
        for (ContentNode paragraph : node["body"].Elements()) {
            // A blank line goes in front of each paragraph but the first, so two paragraphs give
            // one gap and none at the end.
            if (!out.body.empty()) out.body += "\n\n";
            out.body += paragraph.RequiredString();
        }
        // Catches a missing list, an empty one and one with nothing but empty strings, as all
        // three leave the body empty.
        if (out.body.empty()) node["body"].Error("expected a list of paragraphs");
    };
    page(legal->Root()["privacy"], c.privacyPolicy);
    page(legal->Root()["terms"], c.termsOfUse);
    if (!legal->Ok()) return std::nullopt;
    return c;
}

// Puts the HUD together in an order set by what each part needs from the ones before it. It
// returns false, with nothing created, when the managers are missing.
bool BuildHudScreens(Scene& s, const HudContent& c, const std::vector<int>& chapters) {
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
    hub->WavesUI = BuildWaveDisplay(s, hud, c.look.waveDisplay);
    // Needs the game manager for the deaths and the level's CoinsManager for the payments.
    BuildRewardLabels(s, hud, *gm, c);

    // Made before the pause screen and the top-right controls, which both keep a link to it.
    auto* clock = s.CreateObject("BattleClock")->AddComponent<BattleClock>();
    hub->battleClock = clock;
    GameObject* screensObj = s.CreateObject("Screens");
    screensObj->AddComponent<Canvas>()->sortingOrder = ScreensCanvasOrder;
    // The four groups on this canvas are made from bottom to top: results, pause, settings, map.
    // Settings come after the pause menu so that they cover it when opened from there.
    BuildResultPanels(s, screensObj->transform(), *hub, c.look);
    PauseMenu* pause = BuildPauseScreen(s, screensObj->transform(), *clock, c.look);
    SettingsPanel* settings = BuildSettingsScreen(s, screensObj->transform(), c);
    // Linked afterwards, because the pause screen has to be made before the settings that lie over
    // it.
    pause->settings = settings;
    BuildSettingsButton(s, *hub, *settings, c.look.settings);
    // The hub holds the panel under a more general type, so the cast gets the WinPanel back. If it
    // fails, the map is built without a victory card to attach to.
    auto* win = dynamic_cast<WinPanel*>(hub->WinPanel.get());
    pause->map = BuildLevelMap(s, screensObj->transform(), c.look.map, chapters, *hub,
                               win ? win->transform()->Find("Card") : nullptr, c.look.veil);
    // Comes after the pause menu it opens, though it is drawn on the lower HUD canvas.
    BuildTopRight(s, hud, c, *clock, *pause);

    BuildCamera(*gm, c);
    return true;
}

}  // namespace game
