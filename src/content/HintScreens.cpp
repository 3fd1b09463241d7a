/*
 * Reads the words, timing and look of the first-time hints and builds the hidden screen they
 * appear on. ReadHintsContent fills a HintsContent whose members already hold defaults;
 * BuildHintScreens copies it into a FirstTimeHints component and gives that component the objects
 * it needs. The component sits on the canvas object, not on the screen it shows, so it stays
 * active while the screen is off.
 */
#include "content/HintScreens.h"

#include <filesystem>

#include "content/ContentLimits.h"
#include "content/UIBuilder.h"
#include "core/CanvasData.h"
#include "platform/Canvas.h"
#include "platform/ContentFile.h"
#include "platform/Image.h"
#include "platform/Log.h"

namespace game {

using namespace platform;

std::optional<HintsContent> ReadHintsContent(const std::string& contentDir) {
    auto file =
        ContentFile::Load((std::filesystem::path(contentDir) / "hints.json").string(), "content/hints.json");
    if (!file) return std::nullopt;
    ContentNode root = file->Root();
    if (!root.RequireObject()) return std::nullopt;
    // The struct's own defaults serve as fallbacks: optional reads pass the current value back in,
    // so a key left out keeps it.
    HintsContent c;
    c.gap = root["gap"].Range(0, 600, c.gap);
    c.settle = root["settle"].Range(0, 600, c.settle);
    c.offerDelay = root["offerDelay"].Range(0, 10, c.offerDelay);
    ContentNode list = root["hints"];
    if (list.RequireArray() && AtMost(list, 64)) {
        for (ContentNode n : list.Elements()) {
            HintSpec h;
            h.kind = n["kind"].RequiredEnum<HintKind>();
            h.text = n["text"].RequiredString();
            h.fromLevel = n["fromLevel"].IntRange(1, 1000, 1);
            // Tested only while the file is still Ok, so a missing text that was already reported
            // doesn't get a second error for being empty.
            if (file->Ok() && h.text.empty()) n["text"].Error("must not be empty");
            // A bad hint is added too; it does no harm because the verdict at the end drops the
            // whole content.
            c.hints.push_back(std::move(h));
        }
    }
    ContentNode screen = root["screen"];
    if (screen.RequireObject()) {
        c.sortingOrder = screen["sortingOrder"].IntRange(-1000, 1000, c.sortingOrder);
        c.veil = screen["veil"].ColorValue(c.veil);
        ContentNode bubble = screen["bubble"];
        c.bubbleWidth = bubble["width"].Range(200, 1060, c.bubbleWidth);
        c.bubblePadding = bubble["padding"].Range(0, 200, c.bubblePadding);
        c.bubbleRadius = bubble["radius"].Range(0, 200, c.bubbleRadius);
        c.bubbleColor = bubble["color"].ColorValue(c.bubbleColor);
        c.bubbleOutline = bubble["outline"].ColorValue(c.bubbleOutline);
        ContentNode words = screen["words"];
        c.wordsFont = words["font"].Range(16, 120, c.wordsFont);
        c.wordsColor = words["color"].ColorValue(c.wordsColor);
        ContentNode tap = screen["tap"];
        c.tapText = tap["text"].String("");
        c.tapFont = tap["font"].Range(12, 100, c.tapFont);
        // Without a tap line the height is forced to 0, so the bubble keeps no empty strip for it.
        c.tapHeight = c.tapText.empty() ? 0 : tap["height"].Range(0, 200, c.tapHeight);
        c.tapColor = tap["color"].ColorValue(c.tapColor);
        ContentNode hand = screen["hand"];
        c.handSprite = hand["sprite"].RequiredString();
        c.handSize = hand["size"].Vec2In({10, 10}, {600, 600}, c.handSize);
        c.fingertip = hand["fingertip"].Vec2In({-300, -300}, {300, 300}, c.fingertip);
        c.clearance = screen["clearance"].Range(0, 400, c.clearance);
        c.bottom = screen["bottom"].Range(0, 1920, c.bottom);
        // The lower limit is the `bottom` just read, so the order of these two lines matters:
        // bottom 270 allows top from 270 to 1920.
        c.top = screen["top"].Range(c.bottom, 1920, c.top);
    }
    if (!file->Ok()) return std::nullopt;
    return c;
}

bool BuildHintScreens(Scene& level, const HintsContent& c, int levelNumber) {
    if (!level.FindObjectOfType<CanvasData>(true)) {
        Log::Error("BuildHintScreens: the level needs its CanvasData first");
        return false;
    }
    GameObject* canvasObj = level.CreateObject("HintCanvas");
    canvasObj->AddComponent<Canvas>()->sortingOrder = c.sortingOrder;
    auto* hints = canvasObj->AddComponent<FirstTimeHints>();
    hints->hints = c.hints;
    hints->level = levelNumber;
    hints->gap = c.gap;
    hints->settle = c.settle;
    hints->offerDelay = c.offerDelay;
    hints->clearance = c.clearance;
    hints->top = c.top;
    hints->bottom = c.bottom;

    // The veil takes the tap that closes the hint, wherever it lands.
    GameObject* screen = ui::Panel(level, "Hint", canvasObj->transform(), c.veil);
    auto* catcher = screen->AddComponent<Button>();
    // Full scale and a white tint keep the veil from visibly reacting when it is pressed.
    catcher->pressScale = 1;
    catcher->colors.pressed = Color::White();
    hints->screen = screen;
    hints->catcher = catcher;

    GameObject* bubble = level.CreateObject("Bubble", screen->transform());
    RectTransform* bubbleRect = ui::Place(bubble, {0, 0}, {540, 960}, {c.bubbleWidth, 200});
    // An ink rim, then the face inside it.
    auto* rim = bubble->AddComponent<Image>();
    rim->color = c.bubbleOutline;
    // The face lies 5 units inside the rim on each side, so the rim's radius is 5 larger to keep
    // both curves parallel: 41 around 36.
    rim->cornerRadius = c.bubbleRadius + 5;
    // The images in the bubble let presses through, so that a tap on them still reaches the veil's
    // button.
    rim->raycastTarget = false;
    GameObject* face = level.CreateObject("Face", bubble->transform());
    ui::Stretch(face)->sizeDelta = {-10, -10};
    auto* back = face->AddComponent<Image>();
    back->color = c.bubbleColor;
    back->cornerRadius = c.bubbleRadius;
    back->raycastTarget = false;
    GameObject* wordsObj = level.CreateObject("Words", bubble->transform());
    RectTransform* wordsRect = ui::Stretch(wordsObj);
    // The words give up the padding on all sides and the tap line's height at the bottom. With
    // padding 40 and tap height 44 a 900 by 200 bubble leaves 820 by 76, moved up by 22: 40 free
    // above and 84 below.
    wordsRect->sizeDelta = {-2 * c.bubblePadding, -2 * c.bubblePadding - c.tapHeight};
    wordsRect->anchoredPosition = {0, c.tapHeight * 0.5f};
    auto* words = wordsObj->AddComponent<Text>();
    words->fontSize = c.wordsFont;
    words->color = c.wordsColor;
    words->wrap = true;
    words->bestFit = true;
    if (!c.tapText.empty()) {
        GameObject* tapObj = level.CreateObject("Tap", bubble->transform());
        // Measured from the bubble's bottom edge: padding 40 and height 44 put the middle at 42,
        // so the line runs from 20 to 64 and stays clear of the words, which start at 84.
        ui::Place(tapObj, {0.5f, 0}, {0, c.bubblePadding * 0.5f + c.tapHeight * 0.5f},
                  {c.bubbleWidth - 2 * c.bubblePadding, c.tapHeight});
        auto* tap = tapObj->AddComponent<Text>();
        tap->text = c.tapText;
        tap->fontSize = c.tapFont;
        tap->color = c.tapColor;
        tap->bestFit = true;
    }
    hints->bubble = bubbleRect;
    hints->bubbleText = words;
    // The component gets the same padding and tap height that the layout above used, so the two
    // must stay in step.
    hints->bubblePadding = c.bubblePadding;
    hints->tapLineHeight = c.tapHeight;

    GameObject* handObj = level.CreateObject("Hand", screen->transform());
    RectTransform* handRect = ui::Place(handObj, {0, 0}, {540, 960}, c.handSize);
    Image* hand = handObj->AddComponent<Image>();
    hand->sprite = c.handSprite;
    hand->preserveAspect = true;
    // The hand may lie over anything on the veil, and must not swallow the closing tap.
    hand->raycastTarget = false;
    hints->hand = handRect;
    hints->fingertip = c.fingertip;

    // Hidden last, once the component has all its references.
    screen->SetActive(false);
    return true;
}

}  // namespace game
