/*
 * Turns the deployment sections of battle.json into a checked DeploymentSpec, fits the deck's unit
 * templates for dragging, and assembles the placement grid and card bar in a level.
 * ReadDeploymentContent comes first and reports problems on the content nodes;
 * BuildDeploymentTemplates then copies the spec, adds layers and templates, and publishes it
 * through Current(); BuildDeployment and CardUnlockedAt read that shared record and give up
 * without it. Ghosts are copied from templates that already carry their drag parts, so the
 * template step must come before a level is built. Deck records, unit names and unlocks are
 * parallel lists joined by index.
 */
#include "content/DeploymentContent.h"

#include <memory>
#include <set>

#include "content/ContentLimits.h"
#include "core/GameManager.h"
#include "core/TroopsDataHandler.h"
#include "core/init.h"
#include "deployment/DragManager.h"
#include "deployment/DraggableItem.h"
#include "deployment/GridArranger.h"
#include "deployment/GridContainer.h"
#include "deployment/GridData.h"
#include "deployment/RaycastPointers.h"
#include "deployment/TroopCardInteractable.h"
#include "deployment/TroopLoader.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/SpriteRenderer.h"
#include "platform/Transform.h"
#include "platform/UIElements.h"
#include "presentation/DepthSorter.h"
#include "units/CharacterHandler.h"
#include "units/TierBadge.h"

namespace game {

using platform::Color;
using platform::ContentNode;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// The layers deployment adds to the battle's: cells are found by probes, troops by the finger.
constexpr const char* CellLayer = "GridCells";
constexpr const char* PickLayer = "TroopPick";
// A card's ghost draws over the crowd it is carried across, under the health bars.
constexpr int GhostLayer = DepthSorter::OverlayLayer - 2;

// The spec with its templates and layer numbers filled in. The layers start at -1, and
// BuildDeploymentTemplates refuses negative ones before publishing, so readers of Current() can
// shift by them.
struct Loaded {
    DeploymentSpec spec;
    int cellLayer = -1;
    int pickLayer = -1;
};

// Null until BuildDeploymentTemplates first succeeds. The record is const and replaced whole, so a
// reader never meets one half filled.
std::shared_ptr<const Loaded>& Current() {
    static std::shared_ptr<const Loaded> loaded;
    return loaded;
}

// A bad value is reported on its node and reading goes on, so one pass can collect several
// problems. The result is fit for building only when the file ends without errors.
GridSpec ReadGrid(const ContentNode& n, Vector2 fieldHalf) {
    GridSpec g;
    if (!n.RequireObject()) return g;
    g.centre = RequiredFieldPosition(n["centre"], fieldHalf);
    g.rows = n["rows"].RequiredIntRange(1, 12);
    g.columns = n["columns"].RequiredIntRange(1, 12);
    g.spacing = n["spacing"].RequiredRange(0.1f, 10);
    g.cellSize = n["cellSize"].RequiredVec2();
    // Both sizes must be above 0 and at most 10: 0 is refused, 10 is taken.
    if (g.cellSize.x <= 0 || g.cellSize.y <= 0 || g.cellSize.x > 10 || g.cellSize.y > 10)
        n["cellSize"].ErrorExpected("two sizes from 0 to 10");
    g.sprite = n["sprite"].RequiredString();
    // The field's own value is handed in as the fallback, so a colour left out keeps the one
    // GridSpec starts with.
    g.IdleColor = n["IdleColor"].ColorValue(g.IdleColor);
    g.FilledColor = n["FilledColor"].ColorValue(g.FilledColor);
    g.NotRightFitColor = n["NotRightFitColor"].ColorValue(g.NotRightFitColor);
    g.AllFilledColor = n["AllFilledColor"].ColorValue(g.AllFilledColor);

    const int cells = g.rows * g.columns;
    ContentNode order = n["activationOrder"];
    // Without an order the cells go by number: a 3 by 3 grid gets 0 to 8.
    if (!order.Exists()) {
        for (int i = 0; i < cells; ++i) g.activationOrder.push_back(i);
        return g;
    }
    // Range, repeat and count checks together make the order a permutation of the cells. For 9
    // cells, eight different numbers pass the first two checks and fail the count. BuildGrid
    // indexes its cell list with these numbers, so the range matters most.
    std::set<int> seen;
    for (ContentNode cell : order.Elements()) {
        const int i = cell.RequiredIntRange(0, cells - 1);
        if (!seen.insert(i).second) cell.Error("names cell " + std::to_string(i) + " twice");
        g.activationOrder.push_back(i);
    }
    if (order.IsArray() && static_cast<int>(g.activationOrder.size()) != cells)
        order.Error("expected every one of the " + std::to_string(cells) + " cells once, got " +
                    std::to_string(g.activationOrder.size()));
    return g;
}

// Adds one entry to deck, deckUnits and unlocks for each card, even a faulty one, so that an index
// means the same card in all three and in the JSON list.
void ReadDeck(const ContentNode& n, const UnitDefinitions& units, DeploymentSpec& into) {
    if (!n.RequireObject()) return;
    ContentNode cards = n["cards"];
    if (!cards.RequireArray() || !AtMost(cards, MaxNames)) return;
    if (cards.Size() == 0) cards.Error("expected at least one troop");
    for (ContentNode card : cards.Elements()) {
        ContentNode unitNode = card["unit"];
        const std::string name = unitNode.RequiredString();
        auto found = units.find(name);
        // The unit must exist, have a template and fight for the player; an enemy unit's name is
        // refused like an unknown one.
        const bool troop = found != units.end() && found->second.templ &&
                           found->second.templ->team == CharacterTeam::PlayerTeam;
        // A node that is not a string is RequiredString's to report; the test keeps it from
        // getting a second message here.
        if (unitNode.IsString() && !troop) unitNode.Error("no troop named " + platform::Quoted(name));
        TroopData t;
        if (troop) {
            const ItemData& d = *found->second.data;
            t.troopName = d.TroopName;
            t.troopPoolType = d.troopPoolType;
            t.troopMeat = d.TroopCost;
            t.troopIcon = d.TroopIcon;
        }
        // The values copied from the unit serve as fallbacks, so this must follow the copy. A unit
        // costing 30 whose card says 20 is dealt at 20; without troopMeat on the card it stays at
        // 30.
        t.troopMeat = card["troopMeat"].IntRange(0, 100000, t.troopMeat);
        t.troopIcon = card["troopIcon"].String(t.troopIcon);
        t.troopName = card["troopName"].String(t.troopName);
        CardUnlockSpec unlock;
        unlock.level = card["unlockLevel"].IntRange(1, 100000, 1);
        unlock.text = card["unlockText"].String("");
        // The deck is empty here just for the first card, since the push comes below. DealtCards
        // deals that card whatever its level, so a later unlock level on it would have no effect.
        if (into.deck.empty() && unlock.level > 1)
            card["unlockLevel"].Error("the first card is dealt from the start: it unlocks on level 1");
        into.deck.push_back(std::move(t));
        into.deckUnits.push_back(name);
        into.unlocks.push_back(std::move(unlock));
    }
    DraggableTroopSpec& d = into.troops;
    d.pickRadius = n["pickRadius"].Range(0.1f, 5, d.pickRadius);
    d.pickAt = Offset(n["pickAt"], d.pickAt);
    ContentNode probes = n["probes"];
    // A list in the file replaces the default probe at the troop's origin instead of adding to it.
    // When the section is absent or too long, the default stays.
    if (probes.Exists() && AtMost(probes, MaxNames)) {
        d.probes.clear();
        for (ContentNode p : probes.Elements()) d.probes.push_back(RequiredOffset(p));
    }
    d.rangeSprite = n["rangeSprite"].String("");
}

CardBarSpec ReadCardBar(const ContentNode& bar, const ContentNode& meat) {
    CardBarSpec c;
    if (bar.RequireObject()) {
        c.cards = bar["cards"].RequiredIntRange(1, 4);
        c.height = bar["height"].Range(150, 400, c.height);
        // The bar's height is the lower bound, so it has to be read first. BuildCardBar uses the
        // difference of the two as the height of the drop zone, which must not be negative.
        c.groundAreaTop = bar["groundAreaTop"].Range(c.height, platform::ReferenceHeight, c.groundAreaTop);
        c.cardSprite = bar["sprite"].RequiredString();
        c.lockedSprite = bar["lockedSprite"].String("");
    }
    if (meat.RequireObject()) {
        c.meatIcon = meat["icon"].RequiredString();
        c.meatBar = meat["bar"].RequiredString();
        c.meatBarColor = meat["barColor"].ColorValue(c.meatBarColor);
    }
    return c;
}

// ---------------------------------------------------------------- the troops' drag parts

void MakeDraggable(GameObject* troop, const DraggableTroopSpec& spec, int cellLayer, int pickLayer) {
    platform::Scene& s = *troop->scene();
    auto* unit = troop->GetComponent<CharacterHandler>();
    // A troop a card puts down joins the battle by itself.
    unit->initOnStart = true;

    auto* item = troop->AddComponent<DraggableItem>();
    item->CharacterHandler = unit;
    item->isSpawned = true;
    // A mask with one bit per layer: cell layer 9 would give 512.
    item->GridLayers = 1u << cellLayer;

    // A child of its own, because a layer belongs to a whole object: the finger's layer can then
    // differ from the troop's. As a trigger the circle is found by queries but pushes nobody.
    GameObject* pick = s.CreateObject("PickArea", troop->transform());
    pick->layer = pickLayer;
    pick->transform()->localPosition = Vector3(spec.pickAt, 0);
    auto* area = pick->AddComponent<platform::CircleCollider2D>(spec.pickRadius);
    area->SetIsTrigger(true);
    item->pickArea = area;

    int n = 0;
    // Item and probe point at each other: the probe knows which troop it serves, and the item can
    // go through its probes. BuildGhost reads their places back from RaycastPoints.
    for (Vector2 at : spec.probes) {
        GameObject* probeObj = s.CreateObject("Probe " + std::to_string(++n), troop->transform());
        probeObj->transform()->localPosition = Vector3(at, 0);
        auto* probe = probeObj->AddComponent<RaycastPointers>();
        probe->draggableItem = item;
        item->RaycastPoints.emplace_back(probe);
    }

    if (!spec.rangeSprite.empty()) {
        GameObject* ring = s.CreateObject("Range", troop->transform());
        auto* r = ring->AddComponent<platform::SpriteRenderer>();
        r->SetSprite(spec.rangeSprite);
        r->size = {1, 1};  // scaled to the reach when shown
        // Over the crowd while the troop is carried: the depth sorter leaves it there.
        r->sortingLayer = DepthSorter::OverlayLayer;
        r->sortingOrder = -10;
        ring->SetActive(false);
        item->RangeObject = ring;
    }
}

// ---------------------------------------------------------------- the level's parts

// The pictures of a troop's rig, copied part by part (places, sizes, draw order), drawn over the
// field and see-through: what a card shows under the finger.
void CopyPictures(platform::Scene& level, const platform::Transform& from, platform::Transform* to) {
    constexpr float Opacity = 0.7f;
    for (int i = 0; i < from.ChildCount(); ++i) {
        const platform::Transform* part = from.GetChild(i);
        // Made even for a part without a picture, since parts below it still need its transform.
        GameObject* copy = level.CreateObject(part->gameObject()->name, to);
        copy->transform()->localPosition = part->localPosition;
        copy->transform()->localRotation = part->localRotation;
        copy->transform()->localScale = part->localScale;
        if (const auto* r = part->gameObject()->GetComponent<platform::SpriteRenderer>()) {
            auto* picture = copy->AddComponent<platform::SpriteRenderer>();
            picture->SetSprite(r->sprite);
            picture->size = r->size;
            picture->flipX = r->flipX;
            picture->flipY = r->flipY;
            // Scales the part's own alpha, so a part at 0.5 becomes 0.35 and keeps its strength
            // relative to the others.
            picture->color = r->color.WithAlpha(r->color.a * Opacity);
            picture->sortingLayer = GhostLayer;
            // The parts now share one layer, so their original order is what keeps them
            // overlapping as on the troop.
            picture->sortingOrder = r->sortingOrder;
            // A part hidden on the template stays hidden on the ghost.
            picture->SetEnabled(r->enabled());
        }
        CopyPictures(level, *part, copy->transform());
    }
}

// A card's ghost of its troop: the rig's pictures and the troop's probes, which tint the cells a drop
// would take as a carried troop's do. It stands in for a fresh troop of the kind when merges are
// judged; it has no body, no troop and no pick area of its own.
DraggableItem* BuildGhost(platform::Scene& level, const GameObject& templ) {
    GameObject* ghost = level.CreateObject("Ghost " + templ.name);
    ghost->transform()->localScale = templ.transform()->localScale;
    // The rig is found by the child name "Body"; a template without one gives a ghost with probes
    // but no pictures.
    if (const platform::Transform* body = templ.transform()->Find("Body")) {
        GameObject* rig = level.CreateObject("Body", ghost->transform());
        rig->transform()->localPosition = body->localPosition;
        rig->transform()->localScale = body->localScale;
        CopyPictures(level, *body, rig->transform());
    }
    // Its level badge, which names the level a merge there would give.
    if (const auto* tier = templ.GetComponent<TierBadge>(); tier && tier->canvas && tier->badge) {
        // The Canvas and TierBadge objects are rebuilt with the template's local places, so the
        // badge sits over the ghost as it does over the troop. It starts switched off and with no
        // sprite set.
        GameObject* canvas = level.CreateObject("Canvas", ghost->transform());
        canvas->transform()->localPosition = tier->canvas->localPosition;
        GameObject* badgeObj = level.CreateObject("TierBadge", canvas->transform());
        badgeObj->transform()->localPosition = tier->badge->transform()->localPosition;
        auto* badge = badgeObj->AddComponent<platform::SpriteRenderer>();
        badge->size = tier->badge->size;
        badge->sortingLayer = tier->badge->sortingLayer;
        badge->sortingOrder = tier->badge->sortingOrder;
        badge->SetEnabled(false);
        auto* copy = ghost->AddComponent<TierBadge>();
        // Looked up on the ghost, not the template, so the rig must already be built; it is null
        // when the template has no Body.
        copy->body = ghost->transform()->Find("Body");
        copy->canvas = canvas->transform();
        copy->canvasHeight = tier->canvasHeight;
        copy->badge = badge;
        copy->looks = tier->looks;
    }
    auto* item = ghost->AddComponent<DraggableItem>();
    // Put there by MakeDraggable. Without it the ghost gets an empty layer mask and no probes, and
    // so has nothing to find cells with.
    const auto* original = templ.GetComponent<DraggableItem>();
    item->standsInFor = templ.GetComponent<CharacterHandler>();
    item->GridLayers = original ? original->GridLayers : 0;
    if (original) {
        int n = 0;
        for (const auto& probe : original->RaycastPoints) {
            // Skipped before the counter moves, so the probe names run on without gaps.
            if (!probe) continue;
            GameObject* probeObj = level.CreateObject("Probe " + std::to_string(++n), ghost->transform());
            probeObj->transform()->localPosition = probe->transform()->localPosition;
            auto* copy = probeObj->AddComponent<RaycastPointers>();
            copy->draggableItem = item;
            item->RaycastPoints.emplace_back(copy);
        }
    }
    // Built ahead and left inactive, one for each dealt record, so that carrying a card needs no
    // new objects. The level's scene holds the ghost; the caller gets its item.
    ghost->SetActive(false);
    return item;
}

// Creates the cells row by row, then lists them twice: in that order for the arranger, which
// places them, and in activation order for the container.
void BuildGrid(platform::Scene& level, const GridSpec& g, int cellLayer, GameManager& gm) {
    GameObject* root = level.CreateObject("PlacementGrid");
    // The distance between the first and last cell centres, so the root lands on the first cell.
    // Three by three cells 1.5 apart span (3, 3); around the centre (0, -4) the root stands at
    // (-1.5, -5.5).
    const Vector2 span((g.columns - 1) * g.spacing, (g.rows - 1) * g.spacing);
    root->transform()->SetPosition(Vector3(g.centre - span * 0.5f, 0));
    // Rows advance along the arranger's depth axis; lying down turns them up the field.
    root->transform()->SetLocalEulerAngles(Vector3(-90, 0, 0));
    auto* arranger = root->AddComponent<GridArranger>();
    arranger->DistanceBetweeEachGrid = g.spacing;
    arranger->GridHeight = g.rows;
    arranger->GridWidth = g.columns;
    arranger->Yoffset = 0;
    auto* container = root->AddComponent<GridContainer>();
    container->IdleColor = g.IdleColor;
    container->FilledColor = g.FilledColor;
    container->NotRightFitColor = g.NotRightFitColor;
    container->AllFilledColor = g.AllFilledColor;

    // Cell r,c gets the index r * columns + c, the numbering activationOrder uses: row 1, column 2
    // of three columns is cell 5.
    std::vector<GridData*> cells;
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            GameObject* cellObj =
                level.CreateObject("Cell " + std::to_string(r) + "," + std::to_string(c), root->transform());
            cellObj->layer = cellLayer;
            auto* sprite = cellObj->AddComponent<platform::SpriteRenderer>();
            sprite->SetSprite(g.sprite);
            sprite->size = g.cellSize;
            sprite->sortingLayer = -90000;  // on the ground, under everyone
            cellObj->AddComponent<platform::BoxCollider2D>(g.cellSize)->SetIsTrigger(true);
            auto* cell = cellObj->AddComponent<GridData>();
            cell->spriteRenderer = sprite;
            cell->FilledColor = g.FilledColor;
            cell->UnfilledColor = g.IdleColor;
            // Comes after the renderer and both colours are set, so that it finds them in place.
            cell->RemoveFill();
            arranger->Grid.emplace_back(cellObj->transform());
            cells.push_back(cell);
        }
    }
    // An order starting with 4 puts the middle cell of a 3 by 3 grid first in the container while
    // its place on the field stays the same.
    for (int i : g.activationOrder) container->grids.emplace_back(cells[static_cast<std::size_t>(i)]);
    // Laid out now, so the cells stand in place before the first frame's physics.
    arranger->ArrangeGrid();
    gm.GridContainer = container;
}

// Where the two anchors are equal, `size` is the size itself. Where they lie apart it is added to
// the stretch between them, so anchors {0, 0} and {1, 0} with width 0 span the parent's full
// width.
platform::RectTransform* Place(GameObject* o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size,
                               Vector2 pivot = {0.5f, 0.5f}) {
    auto* rt = o->AddComponent<platform::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    rt->pivot = pivot;
    return rt;
}

// Centred in the parent, with `pos` measured from its middle. The outline grows with the type:
// size 34 gets 3.4. The words are left to the caller.
platform::Text* Caption(platform::Scene& s, GameObject* parent, const char* name, Vector2 pos, Vector2 box,
                        float size) {
    GameObject* o = s.CreateObject(name, parent->transform());
    Place(o, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    auto* t = o->AddComponent<platform::Text>();
    t->fontSize = size;
    t->outline = size * 0.1f;
    t->outlineColor = Color(0.176f, 0.165f, 0.196f, 1);
    t->bestFit = true;
    return t;
}

// Takes no presses, so a finger on an icon reaches the card or bar behind it. The picture keeps
// its proportions inside `size` unless the caller turns that off.
platform::Image* Picture(platform::Scene& s, GameObject* parent, const char* name, const std::string& sprite,
                         Vector2 pos, Vector2 size) {
    GameObject* o = s.CreateObject(name, parent->transform());
    Place(o, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    auto* img = o->AddComponent<platform::Image>();
    img->sprite = sprite;
    img->preserveAspect = true;
    img->raycastTarget = false;
    return img;
}

// Lays out the drop zone, the bar, the meat label and then the card places from left to right. The
// deck must be filled beforehand, because its size decides which places get a card and which a
// lock.
TroopLoader* BuildCardBar(platform::Scene& level, const CardBarSpec& c, TroopsDataHandler* deck) {
    GameObject* canvasObj = level.CreateObject("DeploymentCanvas");
    // Under the level's panels (start, tutorial, results), which cover it when they show.
    canvasObj->AddComponent<platform::Canvas>()->sortingOrder = -1;

    GameObject* ground = level.CreateObject("GroundArea", canvasObj->transform());
    // Starts at the bar's top edge and ends at groundAreaTop: with the defaults, 250 and 1060, it
    // is 810 high. It has no image and draws nothing; the cards hold it as their groundArea.
    platform::RectTransform* groundArea =
        Place(ground, {0, 0}, {1, 0}, {0, c.height}, {0, c.groundAreaTop - c.height}, {0.5f, 0});

    GameObject* bar = level.CreateObject("CardBar", canvasObj->transform());
    Place(bar, {0, 0}, {1, 0}, {0, 0}, {0, c.height}, {0.5f, 0});
    // The bar takes the presses that miss a card: they are not the field's.
    auto* back = bar->AddComponent<platform::Image>();
    back->color = Color(0.06f, 0.05f, 0.09f, 0.72f);
    auto* loader = bar->AddComponent<TroopLoader>();
    loader->troopsDataHandler = deck;

    // The meat: what the cards cost, and how soon the next one comes.
    const float pad = 14;
    const float meatWidth = 236;
    GameObject* meat = level.CreateObject("Meat", bar->transform());
    Place(meat, {0, 0.5f}, {0, 0.5f}, {pad + meatWidth / 2, 0}, {meatWidth, c.height - 2 * pad});
    auto* meatBack = meat->AddComponent<platform::Image>();
    meatBack->color = Color(1, 1, 1, 0.1f);
    meatBack->cornerRadius = 28;
    meatBack->raycastTarget = false;
    auto* meatShudder = meat->AddComponent<platform::Animator>();
    meatShudder->controllerName = "ui_pop";
    loader->MeatAnimator = meatShudder;
    // Offsets below are from the label's middle. A bar 250 high gives h = 222: the icon and count
    // sit about 27 above it, the caption 85 above and the progress bar 77 below.
    const float h = c.height - 2 * pad;
    Picture(level, meat, "Icon", c.meatIcon, {-52, h * 0.12f}, {110, 110});
    loader->MeatText = Caption(level, meat, "Count", {50, h * 0.12f}, {120, 100}, 84);
    Caption(level, meat, "Caption", {0, h * 0.5f - 26}, {200, 40}, 34)->text = "MEAT";
    GameObject* barBack = level.CreateObject("ProgressBack", meat->transform());
    Place(barBack, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -h * 0.5f + 34}, {196, 30});
    auto* trough = barBack->AddComponent<platform::Image>();
    trough->color = Color(0.176f, 0.165f, 0.196f, 1);
    trough->cornerRadius = 15;
    trough->raycastTarget = false;
    platform::Image* fill = Picture(level, barBack, "Progress", c.meatBar, {0, 0}, {184, 18});
    // The fill must cover its whole box, 184 by 18, which leaves a rim of 6 inside the 196 by 30
    // trough. Keeping the sprite's proportions could leave part of that box bare.
    fill->preserveAspect = false;
    fill->color = c.meatBarColor;
    fill->type = platform::Image::Type::Filled;
    fill->fillMethod = platform::FillMethod::Horizontal;
    fill->fillAmount = 0;
    loader->MeatProgressBar = fill;

    // The cards share what is left of the bar.
    const float left = pad + meatWidth + pad;
    const float gap = 16;
    // Takes off the left part, the right margin and the gaps, one fewer than the cards: three
    // cards lose 2 * 16 = 32 to gaps and split the rest evenly.
    const float width = (platform::ReferenceWidth - left - pad - gap * static_cast<float>(c.cards - 1)) /
                        static_cast<float>(c.cards);
    const float height = c.height - 2 * pad;
    // With no deck all the places become cards. Otherwise a bar of 3 with 2 records gets two cards
    // and "Locked 3".
    const int dealt = deck ? static_cast<int>(deck->allTroopsData.size()) : c.cards;
    for (int i = 0; i < c.cards; ++i) {
        // The middle of place i, measured from the bar's left edge; a step is one card and one
        // gap.
        const Vector2 at{left + width / 2 + static_cast<float>(i) * (width + gap), 0};
        if (i >= dealt) {
            // A place the campaign has yet to fill: a dim card with a lock, which takes no press.
            GameObject* slot = level.CreateObject("Locked " + std::to_string(i + 1), bar->transform());
            Place(slot, {0, 0.5f}, {0, 0.5f}, at, {width, height});
            auto* plate = slot->AddComponent<platform::Image>();
            plate->color = Color(1, 1, 1, 0.08f);
            plate->cornerRadius = 24;
            // The lock picture is optional; without it the dim plate alone marks the place.
            if (!c.lockedSprite.empty())
                Picture(level, slot, "Lock", c.lockedSprite, {0, 0}, {height * 0.3f, height * 0.36f})
                    ->color.a = 0.6f;
            continue;
        }
        GameObject* cardObj = level.CreateObject("Card " + std::to_string(i + 1), bar->transform());
        Place(cardObj, {0, 0.5f}, {0, 0.5f}, at, {width, height});
        auto* group = cardObj->AddComponent<platform::CanvasGroup>();
        auto* face = cardObj->AddComponent<platform::Image>();
        face->sprite = c.cardSprite;
        auto* card = cardObj->AddComponent<TroopCardInteractable>();
        card->canvasGroup = group;
        card->ThisImage = face;
        card->groundArea = groundArea;
        auto* shudder = cardObj->AddComponent<platform::Animator>();
        shudder->controllerName = "ui_pop";
        card->CardAnimator = shudder;
        card->Icon =
            Picture(level, cardObj, "Icon", "", {0, height * 0.16f}, {height * 0.55f, height * 0.55f});
        // Name and cost get their places here but no words; the card keeps pointers to both.
        card->NameText = Caption(level, cardObj, "Name", {0, -height * 0.18f}, {width - 24, 38}, 34);
        Picture(level, cardObj, "MeatIcon", c.meatIcon, {-30, -height * 0.5f + 32}, {48, 48});
        card->CostText = Caption(level, cardObj, "Cost", {22, -height * 0.5f + 32}, {70, 56}, 50);
        // Added in bar order. Locked places come after the dealt ones and add nothing, so card k
        // belongs to record k of the deck and to ghost k.
        loader->troopsCards.emplace_back(card);
    }
    return loader;
}

}  // namespace

DeploymentSpec ReadDeploymentContent(const ContentNode& root, const UnitDefinitions& units) {
    DeploymentSpec spec;
    // The field's size comes from this same root, not from the loaded battle, so the grid is
    // checked against the field it ships with.
    spec.grid = ReadGrid(root["grid"], FieldHalf(root));
    ReadDeck(root["troopDeck"], units, spec);
    spec.cardBar = ReadCardBar(root["cardBar"], root["meat"]);
    return spec;
}

// Works on a copy of the spec and publishes it last, so a false return leaves Current() as it was.
// The unit templates must be built by now.
bool BuildDeploymentTemplates(const DeploymentSpec& spec, const platform::PhysicsSystem& physics,
                              const UnitDefinitions& units) {
    auto loaded = std::make_shared<Loaded>();
    loaded->spec = spec;
    loaded->cellLayer = physics.LayerFromName(CellLayer);
    loaded->pickLayer = physics.LayerFromName(PickLayer);
    // Both layers are checked before a template is touched: a missing one is negative, and
    // shifting by it in MakeDraggable would be undefined.
    for (const char* name : {CellLayer, PickLayer}) {
        if (physics.LayerFromName(name) < 0) {
            platform::Log::Error("content/physics.json: layers: no layer named " + platform::Quoted(name) +
                                 " (troop deployment needs it)");
            return false;
        }
    }
    std::set<std::string> done;
    for (std::size_t i = 0; i < spec.deck.size(); ++i) {
        const std::string& unit = spec.deckUnits[i];
        auto found = units.find(unit);
        GameObject* templ = found != units.end() ? found->second.data->characterTemplate.get() : nullptr;
        if (!templ) {
            platform::Log::Error("content/battle.json: troopDeck.cards[" + std::to_string(i) +
                                 "].unit: no troop template for " + platform::Quoted(unit));
            return false;
        }
        // get() passes no ownership: the template still belongs to the unit's data.
        loaded->spec.deck[i].troopTemplate = templ;
        // Two cards may deal the same unit and then share one template; the set keeps the drag
        // parts from being added to it twice.
        if (done.insert(unit).second) MakeDraggable(templ, spec.troops, loaded->cellLayer, loaded->pickLayer);
    }
    Current() = std::move(loaded);
    return true;
}

// Returns deck indices, which may have gaps, since unlock levels need not rise along the deck.
// Levels 1, 4, 2 give 0 and 2 through level 2, and 0, 1 and 2 through level 4.
std::vector<std::size_t> DealtCards(const DeploymentSpec& spec, int through) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < spec.deck.size(); ++i)
        if (i == 0 || (i < spec.unlocks.size() && spec.unlocks[i].level <= through)) out.push_back(i);
    return out;
}

std::optional<UnlockedCard> CardUnlockedAt(int level) {
    const Loaded* loaded = Current().get();
    // Cards of level 1 are there from the start, so that level unlocks nothing.
    if (!loaded || level <= 1) return std::nullopt;
    const DeploymentSpec& spec = loaded->spec;
    const std::vector<std::size_t> dealt = DealtCards(spec, level);
    // `at` counts dealt cards while `i` counts deck records. With unlock levels 1, 4, 2, level 2
    // finds deck record 2 at bar index 1. Should two cards share a level, the first in the deck is
    // returned.
    for (std::size_t at = 0; at < dealt.size(); ++at) {
        const std::size_t i = dealt[at];
        if (spec.unlocks[i].level == level)
            return UnlockedCard{spec.deckUnits[i], spec.deck[i], spec.unlocks[i].text, at};
    }
    return std::nullopt;
}

// Checks the loaded content and the game manager before creating anything, so a false return
// leaves the level unchanged.
bool BuildDeployment(platform::Scene& level) {
    const Loaded* loaded = Current().get();
    if (!loaded) {
        platform::Log::Error("BuildDeployment: the deployment content is not loaded");
        return false;
    }
    GameManager* gm = level.FindObjectOfType<GameManager>(true);
    if (!gm) {
        platform::Log::Error("BuildDeployment: the level has no GameManager");
        return false;
    }
    const DeploymentSpec& spec = loaded->spec;
    BuildGrid(level, spec.grid, loaded->cellLayer, *gm);

    auto* drag = level.CreateObject("DragManager")->AddComponent<DragManager>();
    // The same layer MakeDraggable gives the pick areas, so the finger's search looks for those
    // and not for the troops' other colliders.
    drag->DraggableLayerMask = 1u << loaded->pickLayer;

    auto* deck = level.CreateObject("TroopsDataHandler")->AddComponent<TroopsDataHandler>();
    // Filled before BuildCardBar, which counts these records to tell cards from locked places.
    // They are in deck order, the order the cards take in the bar.
    for (std::size_t i : DealtCards(spec, init::CardsUnlockedThrough(level.buildIndex())))
        deck->allTroopsData.push_back(spec.deck[i]);
    TroopLoader* loader = BuildCardBar(level, spec.cardBar, deck);
    // One entry per record, null where there is no template, so that ghosts stay in step with the
    // records by index.
    for (const TroopData& record : deck->allTroopsData)
        loader->ghosts.emplace_back(record.troopTemplate ? BuildGhost(level, *record.troopTemplate)
                                                         : nullptr);
    gm->TroopsLoader = loader;
    return true;
}

}  // namespace game
