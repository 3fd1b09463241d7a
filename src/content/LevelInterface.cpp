#include "content/LevelInterface.h"

#include <string>

#include "content/HudScreens.h"
#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "platform/Audio.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Text.h"
#include "platform/UIParticles.h"

namespace game {

using namespace platform;

namespace {

const Color Ink{0.176f, 0.165f, 0.196f, 1};
const Color Veil{0.06f, 0.05f, 0.09f, 0.72f};

RectTransform* Rect(GameObject* o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

GameObject* Panel(Scene& s, const char* name, Transform* parent, Color colour) {
    GameObject* o = s.CreateObject(name, parent);
    Rect(o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    o->AddComponent<Image>()->color = colour;
    return o;
}

Text* Label(Scene& s, const char* name, Transform* parent, const std::string& text, float size, Vector2 pos,
            Vector2 box, Color colour = Color::White()) {
    GameObject* o = s.CreateObject(name, parent);
    Rect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = colour;
    t->outline = size * 0.08f;
    t->outlineColor = Ink;
    t->wrap = true;
    return t;
}

Button* BigButton(Scene& s, const char* name, Transform* parent, const char* caption, Vector2 anchor,
                  Vector2 pos) {
    GameObject* o = s.CreateObject(name, parent);
    Rect(o, anchor, anchor, pos, {560, 170});
    o->AddComponent<Image>()->sprite = "demo_button";
    auto* b = o->AddComponent<Button>();
    GameObject* c = s.CreateObject("Caption", o->transform());
    Rect(c, {0, 0}, {1, 1}, {0, 8}, {0, 0});
    auto* t = c->AddComponent<Text>();
    t->text = caption;
    t->fontSize = 72;
    t->outline = 5;
    t->outlineColor = Ink;
    return b;
}

}  // namespace

void BuildLevelInterface(Scene& s, int /*levelNumber*/) {
    GameObject* canvasObj = s.CreateObject("Canvas");
    canvasObj->AddComponent<Canvas>()->sortingOrder = 0;
    auto* hub = canvasObj->AddComponent<CanvasData>();
    Transform* canvas = canvasObj->transform();

    // Start panel: the level's name, how to play, and the start control.
    GameObject* start = s.CreateObject("StartUI", canvas);
    Rect(start, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    GameObject* card = s.CreateObject("Card", start->transform());
    Rect(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 110}, {980, 420});
    auto* cardImage = card->AddComponent<Image>();
    cardImage->color = Veil;
    cardImage->cornerRadius = 48;
    cardImage->raycastTarget = false;
    Label(s, "Level", start->transform(), "Level " + std::to_string(DisplayedLevelNumber()), 120, {0, 220},
          {1000, 160});
    Label(s, "Hint", start->transform(),
          "Hold your finger down: the castle follows it and the cannon throws troops.", 50, {0, 40},
          {900, 200});
    Button* go = BigButton(s, "StartButton", start->transform(), "BATTLE!", {0.5f, 0.5f}, {0, -200});
    go->onClick.AddListener(
        [] {
            Audio::Current().PlayOneShot("waveStart");
            if (GameManager* gm = GameManager::Instance(); gm && !gm->gameStarted && gm->battleOutcome == 0)
                gm->StartBattle();
        },
        go);
    start->SetActive(false);
    hub->StartUI = start;

    // The first battle waits for this control; it goes away once pressed.
    GameObject* tutorial = Panel(s, "Tutorial", canvas, Veil);
    Label(s, "Title", tutorial->transform(), "How to play", 110, {0, 480}, {1000, 160},
          Color(1, 0.85f, 0.3f));
    Label(s, "Body", tutorial->transform(),
          "Hold anywhere on the field.\nYour castle slides under your finger and its cannon throws troops.\n"
          "Knock down the zombies' castle before they reach yours!",
          56, {0, 130}, {940, 480});
    Button* ok = BigButton(s, "GotIt", tutorial->transform(), "Got it!", {0.5f, 0.5f}, {0, -300});
    Ref<CanvasData> hubRef = hub;
    ok->onClick.AddListener(
        [hubRef] {
            Audio::Current().PlayOneShot("button");
            if (hubRef) hubRef->OnTutorialPressed();
        },
        ok);
    tutorial->SetActive(false);
    hub->tutorialButton = tutorial;

    GameObject* coins = s.CreateObject("CoinBurst", canvas);
    Rect(coins, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* burst = coins->AddComponent<UIParticles>();
    burst->sprite = "ui_coin";
    burst->count = 6;
    burst->sizeMin = 44;
    burst->sizeMax = 60;
    burst->playOnEnable = false;
    hub->CoinParticle = burst;
}

}  // namespace game
