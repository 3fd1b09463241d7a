/*
 * Turns the content's map section into a hidden LevelMap with its nodes and buttons. ReadMapLook
 * collects boxes, ranges, sprites and texts into a MapLook, which BuildLevelMap then lays out: it
 * groups the levels into chapter bands, works out one point for each level along a snaking path,
 * and creates the band art, the dots and the nodes in that order, because later siblings are drawn
 * over earlier ones. The two lists of points and levels run in parallel and end with the loop.
 * Last come the controls on the start panel and the win card, whose clicks open the map.
 */
#include "content/MapScreen.h"

#include <algorithm>
#include <cmath>

#include "content/BattleContent.h"
#include "core/CanvasData.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "presentation/LevelMap.h"

namespace game {

using namespace platform;

// Errors do not stop the reading: a section that is not an object yields a default MapLook, and a
// bad subsection leaves just its own fields at their defaults. The result itself does not tell
// whether anything failed, so the caller has to ask the file before building from it.
MapLook ReadMapLook(const ContentNode& map, const ui::Palette& colours) {
    MapLook l;
    if (!map.RequireObject()) return l;
    // `needs` is a set of flags joined with |, naming what a box cannot do without; 0 asks for
    // nothing extra.
    auto box = [&](const ContentNode& n, unsigned needs = 0) { return ui::ReadBox(n, colours, needs); };
    using ui::NeedsColour, ui::NeedsFont, ui::NeedsSprite;
    l.title = box(map["title"], NeedsFont | NeedsColour);
    l.chapter = box(map["chapter"], NeedsFont);
    l.node = box(map["node"]);
    l.number = box(map["number"], NeedsFont);
    l.glow = box(map["glow"], NeedsSprite | NeedsColour);
    l.lock = box(map["lock"], NeedsSprite);
    l.star = box(map["star"]);
    l.dot = box(map["dot"], NeedsColour);
    l.back = box(map["back"], NeedsFont | NeedsSprite);
    l.startButton = box(map["startButton"], NeedsSprite);
    l.winButton = box(map["winButton"], NeedsFont | NeedsSprite);
    ContentNode bands = map["bands"];
    if (bands.RequireObject()) {
        l.bottom = bands["bottom"].RequiredRange(0, 1920);
        l.top = bands["top"].RequiredRange(0, 1920);
        // Equal values are refused as well, since the difference is what the bands share as their
        // height.
        if (l.top <= l.bottom) bands["top"].Error("must be above bottom");
        l.gap = bands["gap"].Range(0, 500, 0);
        l.margin = bands["margin"].Range(0, 500, 0);
    }
    ContentNode path = map["path"];
    if (path.RequireObject()) {
        l.sway = path["sway"].Range(0, 1, 0.2f);
        l.dots = path["dots"].IntRange(0, 12, 3);
    }
    ContentNode stars = map["stars"];
    if (stars.RequireObject()) {
        l.starsY = stars["y"].RequiredRange(-500, 500);
        l.starSpacing = stars["spacing"].RequiredRange(0, 500);
    }
    l.startMargin = map["startMargin"].Range(0, 500, 0);
    ContentNode sprites = map["sprites"];
    if (sprites.RequireObject()) {
        l.won = sprites["won"].RequiredString();
        l.next = sprites["next"].RequiredString();
        l.locked = sprites["locked"].RequiredString();
        l.starOn = sprites["starOn"].RequiredString();
        l.starOff = sprites["starOff"].RequiredString();
    }
    ContentNode texts = map["texts"];
    if (texts.RequireObject()) {
        l.titleText = texts["title"].RequiredString();
        l.backText = texts["back"].RequiredString();
        l.loopText = texts["loop"].RequiredString();
        l.startCaption = texts["winButton"].RequiredString();
    }
    return l;
}

namespace {

// One horizontal strip of the map. `chapter` counts from 0 because it indexes the battle's scenery
// and chapter lists, while the levels count from 1.
struct Band {
    int chapter = 0;
    std::vector<int> levels;  // 0 is the loop
};

// The levels in runs of one chapter; the loop ends the last run.
std::vector<Band> Bands(const std::vector<int>& chapters) {
    // Only neighbours are joined. Chapters {0, 0, 1} give band 0 with levels 1 and 2, and band 1
    // with levels 3 and 0; {0, 1, 0} would give three bands, two of them for chapter 0.
    std::vector<Band> out;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        if (out.empty() || out.back().chapter != chapters[i]) out.push_back({chapters[i], {}});
        out.back().levels.push_back(static_cast<int>(i) + 1);
    }
    // The test matters because back() on an empty vector is undefined.
    if (!out.empty()) out.back().levels.push_back(0);
    return out;
}

// `at` is measured from the parent's bottom-left corner. The glow is a sibling made before the
// node, not its child, so it lies behind the face. A node starts in its locked look: locked face,
// lock shown, three unlit stars and no glow. The returned Node keeps hold of the parts that depend
// on progress.
LevelMap::Node BuildNode(Scene& s, Transform* parent, const MapLook& l, int level, Vector2 at) {
    LevelMap::Node n;
    n.level = level;
    GameObject* glow = s.CreateObject("Glow", parent);
    ui::Place(glow, {0, 0}, at, l.glow.size);
    n.glow = glow->AddComponent<Image>();
    n.glow->sprite = l.glow.sprite;
    n.glow->color = l.glow.colour;
    // Decoration takes no pointer hits, so a glow wider than its node cannot cover a neighbour's
    // button.
    n.glow->raycastTarget = false;
    glow->SetActive(false);

    GameObject* o = s.CreateObject(level == 0 ? "Loop" : "Level " + std::to_string(level), parent);
    ui::Place(o, {0, 0}, at, l.node.size);
    n.face = o->AddComponent<Image>();
    n.face->sprite = l.locked;
    n.button = o->AddComponent<Button>();
    // A white tint leaves the sprite's own colours, so a disabled node is not dimmed on top of its
    // locked sprite.
    n.button->colors.disabled = Color::White();
    auto* shudder = o->AddComponent<Animator>();
    shudder->controllerName = "ui_pop";
    n.shudder = shudder;
    n.number = ui::Label(s, "Number", o->transform(), level == 0 ? "" : std::to_string(level), l.number);
    n.lock = ui::Picture(s, "Lock", o->transform(), l.lock);
    for (int i = 0; i < 3; ++i) {
        ui::Box star = l.star;
        // With a spacing of 40 the stars stand at x = -40, 0 and 40, and the middle one hangs 6
        // units lower.
        star.at = {(static_cast<float>(i) - 1) * l.starSpacing, l.starsY + (i == 1 ? -6.f : 0.f)};
        star.sprite = l.starOff;
        n.stars.emplace_back(ui::Picture(s, "Star", o->transform(), star));
    }
    return n;
}

}  // namespace

LevelMap* BuildLevelMap(Scene& s, Transform* screens, const MapLook& l, const std::vector<int>& chapters,
                        CanvasData& hub, Transform* winCard, Color veil) {
    // Leaving before anything is created also guarantees at least one band, so the division by
    // `count` below cannot meet zero. Callers must expect the null.
    if (chapters.empty()) return nullptr;
    const BattleAssets* battle = LoadedBattle();
    GameObject* root = ui::Panel(s, "LevelMap", screens, veil);
    // The veil's colour may be translucent; the map has to hide what lies behind it.
    root->GetComponent<Image>()->color.a = 1;
    auto* map = root->AddComponent<LevelMap>();
    map->screen = root;
    map->wonSprite = l.won;
    map->nextSprite = l.next;
    map->lockedSprite = l.locked;
    map->starOn = l.starOn;
    map->starOff = l.starOff;
    Transform* t = root->transform();

    const std::vector<Band> bands = Bands(chapters);
    const float count = static_cast<float>(bands.size());
    // The gaps come off first and the bands share the rest equally: from 200 to 1700 with three
    // bands and a gap of 30, each is (1500 - 60) / 3 = 480 high, and the second starts at 200 +
    // 510 = 710.
    const float height = (l.top - l.bottom - l.gap * (count - 1)) / count;
    const float left = l.margin, width = ReferenceWidth - 2 * l.margin;
    std::vector<Vector2> points;
    std::vector<int> levels;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const Band& band = bands[b];
        const float y0 = l.bottom + static_cast<float>(b) * (height + l.gap);
        GameObject* art = s.CreateObject("Chapter " + std::to_string(band.chapter + 1), t);
        ui::Place(art, {0, 0}, {left + width * 0.5f, y0 + height * 0.5f}, {width, height});
        auto* image = art->AddComponent<Image>();
        // A chapter past the end of the scenery list, or no loaded battle, leaves the art without
        // a sprite, and the band is then drawn in plain grey.
        const ChapterScenery* look = battle && band.chapter < static_cast<int>(battle->scenery.size())
                                         ? &battle->scenery[static_cast<std::size_t>(band.chapter)]
                                         : nullptr;
        image->sprite = look ? look->map : "";
        image->raycastTarget = false;
        if (image->sprite.empty()) image->color = Color(0.3f, 0.3f, 0.35f, 1);
        const std::string name = battle && band.chapter < static_cast<int>(battle->chapters.size())
                                     ? battle->chapters[static_cast<std::size_t>(band.chapter)]->name
                                     : "";
        ui::Label(s, "Name", art->transform(), name, l.chapter);
        // The path snakes: each band runs the other way from the one below it.
        const int k = static_cast<int>(band.levels.size());
        for (int j = 0; j < k; ++j) {
            // In a band of four, `along` runs 0, 1, 2, 3 on even bands and 3, 2, 1, 0 on odd ones.
            // Each level takes the middle of its slot, so on a width of 1000 the nodes stand 125,
            // 375, 625 and 875 from the left edge.
            const int along = b % 2 == 0 ? j : k - 1 - j;
            const float x = left + width * (static_cast<float>(along) + 0.5f) / static_cast<float>(k);
            // A sway of 0.2 puts the nodes by turns at 0.4 and 0.6 of the band's height, beginning
            // with the low one.
            const float y = y0 + height * (0.5f + (j % 2 == 0 ? -0.5f : 0.5f) * l.sway);
            points.push_back({x, y});
            levels.push_back(band.levels[static_cast<std::size_t>(j)]);
        }
    }
    // The path's dots first, so the nodes lie over them.
    const float radius = l.node.size.x * 0.5f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vector2 a = points[i - 1], d = points[i] - a;
        const float length = glm::length(d);
        // Nodes that touch or overlap have no room for dots. This also keeps a zero length out of
        // the division below.
        if (length <= 2 * radius) continue;
        for (int k = 1; k <= l.dots; ++k) {
            // Dots divide the stretch between the two rims, not between the centres. With radius
            // 60, length 320 and three dots they fall at 110, 160 and 210, leaving 50 units before
            // each rim.
            const float at =
                radius + (length - 2 * radius) * static_cast<float>(k) / static_cast<float>(l.dots + 1);
            GameObject* dot = s.CreateObject("Dot", t);
            ui::Place(dot, {0, 0}, a + d * (at / length), l.dot.size);
            auto* image = dot->AddComponent<Image>();
            image->color = l.dot.colour;
            // Half the width as corner radius makes a square dot round.
            image->cornerRadius = l.dot.size.x * 0.5f;
            image->raycastTarget = false;
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        map->nodes.push_back(BuildNode(s, t, l, levels[i], points[i]));
    // Under the loop's node, what it is.
    if (!points.empty()) {
        ui::Box caption = l.chapter;
        caption.anchor = {0, 0};
        // The last point is the loop's, because Bands puts 0 at the end of the last run.
        caption.at = points.back() + Vector2{0, l.starsY};
        caption.size = {l.node.size.x * 1.6f, l.chapter.size.y};
        ui::Label(s, "LoopCaption", t, l.loopText, caption);
    }

    ui::Label(s, "Title", t, l.titleText, l.title);
    map->BackButton = ui::SpriteButton(s, "BackButton", t, l.backText, l.back);

    // The start panel's control, in its card's top-left corner (the settings take the other).
    if (GameObject* start = hub.StartUI.get()) {
        Transform* cardT = start->transform()->Find("Card");
        const RectTransform* card = cardT ? cardT->gameObject()->GetComponent<RectTransform>() : nullptr;
        GameObject* button = s.CreateObject("MapButton", start->transform());
        const Vector2 size = l.startButton.size;
        // The sum takes the card's position as its centre. For an 800 by 1000 card at (0, 0), a
        // 100 by 100 button and a margin of 20, the button's centre is (-400, 500) + (50, -50) +
        // (20, -20) = (-330, 430). Without a card the panel's own top-left corner serves.
        if (card)
            ui::Place(button, card->anchorMin,
                      card->anchoredPosition + Vector2{-card->sizeDelta.x, card->sizeDelta.y} * 0.5f +
                          Vector2{size.x, -size.y} * 0.5f + Vector2{l.startMargin, -l.startMargin},
                      size);
        else
            ui::Place(button, {0, 1},
                      Vector2{size.x, -size.y} * 0.5f + Vector2{l.startMargin, -l.startMargin}, size);
        button->AddComponent<Image>()->sprite = l.startButton.sprite;
        // The handler holds Refs and tests the map on each click, so with no map left it just
        // plays the sound.
        Ref<LevelMap> self = map;
        Ref<GameObject> from = start;
        button->AddComponent<Button>()->onClick.AddListener(
            [self, from] {
                Audio::Current().PlayOneShot("button");
                if (self) self->Open(from.get());
            },
            button);
        hub.MapButton = button->GetComponent<Button>();
    }
    if (winCard) {
        Button* button = ui::SpriteButton(s, "MapButton", winCard, l.startCaption, l.winButton);
        Ref<LevelMap> self = map;
        // The map is told which screen it was opened from: here the panel around the card, not the
        // card itself.
        Ref<GameObject> from = winCard->Parent() ? winCard->Parent()->gameObject() : nullptr;
        button->onClick.AddListener(
            [self, from] {
                Audio::Current().PlayOneShot("button");
                if (self) self->Open(from.get());
            },
            button);
    }
    root->SetActive(false);
    return map;
}

}  // namespace game
