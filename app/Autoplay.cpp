#include "Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <utility>
#include <vector>

#include "GameHooks.h"
#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "deployment/DraggableItem.h"
#include "deployment/GridContainer.h"
#include "deployment/GridData.h"
#include "deployment/RaycastPointers.h"
#include "deployment/TroopCardInteractable.h"
#include "deployment/TroopLoader.h"
#include "economy/CoinsManager.h"
#include "economy/PowerUpContainer.h"
#include "economy/PowerupCard.h"
#include "economy/UpgradeButtonData.h"
#include "economy/UpgradesButton.h"
#include "hints/FirstTimeHints.h"
#include "platform/Camera.h"
#include "platform/Physics.h"
#include "platform/RectTransform.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "presentation/ResultPanel.h"
#include "presentation/WinPanel.h"
#include "units/CastleHandler.h"
#include "units/CharacterHandler.h"
#include "units/HealerHandler.h"
#include "waves/GateMultiplier.h"

using namespace platform;

namespace app {

namespace {

// A person reads a panel before pressing, and lets the offer's cards fly in.
constexpr double ReadingTime = 0.8;
// Between two gestures on the field, and between two purchases.
constexpr double GesturePause = 0.3;
// The finger's top speed sideways while it holds, in world units a second: a person's sweep.
constexpr float SweepSpeed = 7;
// Where the holding finger rests: mid-field, clear of the grid, the cards and the HUD.
constexpr float HoldWorldY = 1.5f;
// Where a card's troop waits before it is carried onto the troop it merges with.
constexpr float StagingWorldY = -2.3f;
// Meat to spare once the grid is full: the next card goes onto the field in front of it.
constexpr int SurplusMeat = 16;
// Seconds of meat the player waits for the card it wants most rather than take another.
constexpr float WorthWaiting = 4;
// A troop stands this far above the point its cell probe looks at.
constexpr float ProbeLift = 0.2f;
// Closer than this to a cell's centre, a troop stands on it.
constexpr float OnCellDistance = 0.45f;

struct Step {
    enum Kind { Down, Move, Up, Wait } kind;
    Vector2 at{0, 0};
    int frames = 1;
};

struct Player {
    bool idle = false;
    bool withoutCastleUpgrade = false, withoutCastlePowerups = false;  // --autoplay-without
    std::deque<Step> plan;
    bool held = false;
    Vector2 fingerAt{0, 0};

    Ref<game::GameManager> level;
    double levelStart = 0;
    SummaryCounts since;
    bool written = false;
    int battles = 0;
    double endedAt = -1;
    bool wantsQuit = false;

    const void* watching = nullptr;  // what the reading time runs for
    double watchingSince = 0;
    double nextGestureAt = 0;
    int shufflesThisOffer = 0;
    float sweepClock = 0;

    // A level's gates and upgrade buttons are built with its scene, so they are looked up once a
    // level rather than by walking every object of the scene each frame.
    std::vector<Ref<game::GateMultiplier>> gates;
    std::vector<Ref<game::UpgradesButton>> upgrades;
    bool lookedUp = false;
    // Reused every frame.
    std::vector<std::pair<Vector2, float>> zombies;
} g_player;

// Finds the level's gates and upgrade buttons the first time a frame of the level asks for them.
void LookUpLevel(Engine& engine) {
    Player& p = g_player;
    if (p.lookedUp) return;
    p.lookedUp = true;
    std::vector<game::GateMultiplier*> gates;
    engine.ActiveScene().FindObjectsOfType(gates, true);
    p.gates.assign(gates.begin(), gates.end());
    std::vector<game::UpgradesButton*> buttons;
    engine.ActiveScene().FindObjectsOfType(buttons, true);
    p.upgrades.assign(buttons.begin(), buttons.end());
}

double Now() {
    return Time::unscaledTimeAsDouble();
}

// True once `thing` has been what the player looks at for `seconds`.
bool LookedAt(const void* thing, double seconds = ReadingTime) {
    if (thing != g_player.watching) {
        g_player.watching = thing;
        g_player.watchingSince = Now();
    }
    return Now() - g_player.watchingSince >= seconds;
}

Camera* FieldCamera(game::GameManager& gm) {
    return gm.mainCam ? gm.mainCam.get() : Camera::main();
}

Vector2 ToScreen(game::GameManager& gm, Vector2 world) {
    Camera* cam = FieldCamera(gm);
    if (!cam) return world;
    const Vector3 s = cam->WorldToScreenPoint(Vector3(world, 0));
    return {s.x, s.y};
}

Vector2 ToWorld(game::GameManager& gm, Vector2 screen) {
    Camera* cam = FieldCamera(gm);
    if (!cam) return screen;
    const Vector3 w = cam->ScreenToWorldPoint(Vector3(screen, 0));
    return {w.x, w.y};
}

Vector2 Flat(const Vector3& v) {
    return {v.x, v.y};
}

bool Shown(const Component* c) {
    return c && c->gameObject() && c->gameObject()->activeInHierarchy();
}

// Where a press on the control lands on it, if it can be pressed at all.
std::optional<Vector2> PressPoint(const Button* control) {
    if (!Shown(control) || !control->IsInteractable()) return std::nullopt;
    const auto* rect = control->GetComponent<RectTransform>();
    if (!rect) return std::nullopt;
    const Vector2 centre = rect->Centre();
    if (!PressLandsOn(*control, centre)) return std::nullopt;
    return centre;
}

void Tap(Vector2 at) {
    g_player.plan.push_back({Step::Down, at});
    g_player.plan.push_back({Step::Up, at});
}

// Press, move in a few steps, release: a card dragged to the field, a troop carried to a cell.
void Drag(Vector2 from, Vector2 to) {
    g_player.plan.push_back({Step::Down, from});
    constexpr int Steps = 4;
    for (int i = 1; i <= Steps; ++i) {
        const float t = static_cast<float>(i) / Steps;
        g_player.plan.push_back({Step::Move, from + (to - from) * t});
    }
    g_player.plan.push_back({Step::Up, to});
}

void Pause(double seconds) {
    g_player.plan.push_back({Step::Wait, {0, 0}, std::max(1, static_cast<int>(seconds * 60))});
}

// One step of the plan a frame. A press waits a frame for the held finger to lift first.
void RunPlan(Input& input) {
    Step& s = g_player.plan.front();
    switch (s.kind) {
        case Step::Down:
            if (g_player.held) {
                input.InjectPointerUp(g_player.fingerAt);
                g_player.held = false;
                return;
            }
            input.InjectPointerDown(s.at);
            g_player.held = true;
            break;
        case Step::Move:
            input.InjectPointerMove(s.at);
            break;
        case Step::Up:
            input.InjectPointerUp(s.at);
            g_player.held = false;
            break;
        case Step::Wait:
            if (--s.frames > 0) return;
            break;
    }
    if (s.kind != Step::Wait) g_player.fingerAt = s.at;
    g_player.plan.pop_front();
}

void Lift(Input& input) {
    if (!g_player.held) return;
    input.InjectPointerUp(g_player.fingerAt);
    g_player.held = false;
}

// ---------------------------------------------------------------- what the player sees

struct Troop {
    game::DraggableItem* item;
    game::CharacterHandler* unit;
    Vector2 at;
    game::GridData* cell;  // the cell it holds, if any
};

std::vector<Troop> CardTroops(game::GameManager& gm) {
    std::vector<Troop> out;
    for (const auto& ref : gm.activePlayers) {
        auto* unit = dynamic_cast<game::CharacterHandler*>(ref.get());
        if (!unit || !unit->IsCharacterAlive()) continue;
        auto* item = unit->GetComponent<game::DraggableItem>();
        if (!item || item->isBeingDragged) continue;
        game::GridData* cell = nullptr;
        for (const auto& probe : item->RaycastPoints)
            if (probe && probe->CurrentGrid && probe->CurrentGrid->objectOnGrid.get() == item)
                cell = probe->CurrentGrid.get();
        out.push_back({item, unit, Flat(unit->transform()->Position()), cell});
    }
    return out;
}

std::vector<game::GridData*> ActiveCells(game::GameManager& gm) {
    std::vector<game::GridData*> out;
    auto* grid = dynamic_cast<game::GridContainer*>(gm.GridContainer.get());
    if (!grid) return out;
    for (const auto& cell : grid->grids)
        if (Shown(cell.get())) out.push_back(cell.get());
    return out;
}

Vector2 CellCentre(const game::GridData* cell) {
    return Flat(cell->transform()->Position());
}

// A cell no troop holds or stands on.
game::GridData* FreeCell(game::GameManager& gm, const std::vector<Troop>& troops) {
    for (game::GridData* cell : ActiveCells(gm)) {
        if (cell->isFilled) continue;
        const Vector2 c = CellCentre(cell);
        bool taken = false;
        for (const Troop& t : troops)
            taken = taken || glm::length(t.at - Vector2(0, ProbeLift) - c) < OnCellDistance;
        if (!taken) return cell;
    }
    return nullptr;
}

// A troop standing on a free cell without holding it (just put down from a card).
const Troop* Unsettled(game::GameManager& gm, const std::vector<Troop>& troops) {
    const std::vector<game::GridData*> cells = ActiveCells(gm);
    for (const Troop& t : troops) {
        if (t.cell) continue;
        for (game::GridData* cell : cells)
            if (!cell->isFilled &&
                glm::length(t.at - Vector2(0, ProbeLift) - CellCentre(cell)) < OnCellDistance)
                return &t;
    }
    return nullptr;
}

// A troop that can merge into one holding a cell: the one waiting off the grid first.
std::pair<const Troop*, const Troop*> MergePair(const std::vector<Troop>& troops) {
    std::pair<const Troop*, const Troop*> best{nullptr, nullptr};
    for (const Troop& onCell : troops) {
        if (!onCell.cell) continue;
        for (const Troop& mover : troops) {
            if (&mover == &onCell || !onCell.unit->IsSameType(mover.unit)) continue;
            if (!mover.cell) return {&mover, &onCell};
            if (!best.first) best = {&mover, &onCell};
        }
    }
    return best;
}

// A place in front of the grid where no troop stands yet.
Vector2 StagingPoint(const std::vector<Troop>& troops) {
    Vector2 best{0, StagingWorldY};
    float bestRoom = -1;
    for (float x = -3; x <= 3.01f; x += 0.75f) {
        float room = 10;
        for (const Troop& t : troops) room = std::min(room, glm::length(t.at - Vector2(x, StagingWorldY)));
        if (room > bestRoom) bestRoom = room, best = {x, StagingWorldY};
    }
    return best;
}

// True when a press at the world point picks `troop` and nothing of the interface.
bool PressPicks(game::GameManager& gm, const Troop& troop, Vector2 world) {
    if (UISystem::RaycastUI(ToScreen(gm, world))) return false;
    const int layer = Physics2D::LayerFromName("TroopPick");
    Collider2D* hit = Physics2D::OverlapPoint(world, layer >= 0 ? 1u << layer : AllLayers);
    return hit && hit->gameObject()->GetComponentInParent<game::IDraggable>() ==
                      static_cast<game::IDraggable*>(troop.item);
}

// A level-0 troop of the card's kind holds a cell: a troop from the card would merge with it.
bool PartnerOnGrid(const game::TroopCardInteractable& card, const std::vector<Troop>& troops) {
    for (const Troop& t : troops)
        if (t.cell && t.unit->CharacterLevel == 0 && t.unit->characterData &&
            t.unit->characterData->troopPoolType == card.troopData.troopPoolType)
            return true;
    return false;
}

// How much the player wants a troop of the card's kind: reach first (a ranged troop stops zombies
// before they reach the rope; a melee one only fights what walks into it), then the harder hitter,
// and a kind that would make a merge with one standing alone on the grid.
float CardWish(const game::TroopCardInteractable& card, const std::vector<Troop>& troops, float armoured) {
    float wish = 0.4f;
    const auto* templ = card.troopData.troopTemplate.get();
    const auto* unit = templ ? templ->GetComponent<game::CharacterHandler>() : nullptr;
    if (dynamic_cast<const game::HealerHandler*>(unit)) {
        // A healer is worth it once there are troops on the grid for it to keep standing.
        int guards = 0;
        for (const Troop& t : troops) guards += t.cell != nullptr;
        return guards >= 3 ? 1.0f : 0.2f;
    }
    if (unit && unit->combatType == game::CombatType::Shooter && unit->characterData &&
        !unit->characterData->TroopParams.empty())
        wish = std::min(1.5f, 0.9f + 0.05f * unit->characterData->TroopParams[0].attacksDamage);
    // Against armour, as the level's tip says: blows and blasts, not arrows.
    const bool blast = unit && unit->shootableType == game::WeaponType::RocketLauncher;
    if (unit && unit->combatType == game::CombatType::Shooter && !blast)
        wish *= 1 - 0.7f * armoured;
    else
        wish += 1.2f * armoured;
    if (PartnerOnGrid(card, troops)) wish += 0.6f;
    return wish;
}

// The share of the zombies on the field whose armour shrugs off shots.
float ArmouredShare(const game::GameManager& gm) {
    int all = 0, armoured = 0;
    for (const auto& ref : gm.activeEnemies)
        if (auto* z = dynamic_cast<game::CharacterHandler*>(ref.get()); z && z->IsCharacterAlive()) {
            ++all;
            armoured += z->traits.shotArmour > 0;
        }
    return all > 0 ? static_cast<float>(armoured) / static_cast<float>(all) : 0.f;
}

// ---------------------------------------------------------------- decisions

// The battle's field: settle a troop, merge two, or put a card down. True when a gesture was planned.
bool PlanFieldGesture(game::GameManager& gm) {
    if (Now() < g_player.nextGestureAt) return false;
    const std::vector<Troop> troops = CardTroops(gm);

    if (const Troop* t = Unsettled(gm, troops); t && PressPicks(gm, *t, t->at)) {
        Tap(ToScreen(gm, t->at));
        return true;
    }
    if (auto [mover, onCell] = MergePair(troops); mover && PressPicks(gm, *mover, mover->at)) {
        Drag(ToScreen(gm, mover->at), ToScreen(gm, CellCentre(onCell->cell) + Vector2(0, ProbeLift)));
        return true;
    }

    auto* loader = dynamic_cast<game::TroopLoader*>(gm.TroopsLoader.get());
    if (!loader) return false;
    game::GridData* free = FreeCell(gm, troops);
    // Meat beyond what the grid can take goes onto the field in front of it.
    const bool surplus = loader->MeatCount >= SurplusMeat;
    const game::TroopCardInteractable* wanted = nullptr;
    const game::TroopCardInteractable* affordable = nullptr;
    float wantedWish = 0, affordableWish = 0;
    const float armoured = ArmouredShare(gm);
    for (const auto& ref : loader->troopsCards) {
        const game::TroopCardInteractable* card = ref.get();
        if (!Shown(card) || card->isDragging || !card->rectTransform) continue;
        if (!free && !surplus && !PartnerOnGrid(*card, troops)) continue;
        const float wish = CardWish(*card, troops, armoured);
        if (wish > wantedWish) wantedWish = wish, wanted = card;
        if (card->IsAffordable() && card->Cost <= loader->MeatCount && wish > affordableWish)
            affordableWish = wish, affordable = card;
    }
    if (!affordable) return false;
    // The card wanted most is worth a short wait.
    if (wanted != affordable && loader->meatrate > 0 &&
        static_cast<float>(wanted->Cost - loader->MeatCount) / loader->meatrate < WorthWaiting)
        return false;
    const Vector2 from = affordable->rectTransform->Centre();
    if (UISystem::RaycastUI(from) != affordable->gameObject()) return false;
    Vector2 to = free ? CellCentre(free) + Vector2(0, ProbeLift) : StagingPoint(troops);
    Drag(from, ToScreen(gm, to));
    return true;
}

// Where the castle should be. Its troops walk from the cannon towards the enemy castle, so each
// place of the castle sends them along one line up the field: the best line runs under the
// zombies (the nearest weighing most) and through blue gates, and misses the red ones.
float CastleTarget(Engine& engine, game::GameManager& gm, const game::CastleHandler& castle) {
    auto* enemy = dynamic_cast<game::CastleHandler*>(gm.enemyCastle.get());
    const Vector2 home = Flat(castle.transform()->Position()) + Vector2(0, 1.5f);
    const Vector2 goal = enemy ? Flat(enemy->transform()->Position()) : Vector2(0, 8);
    const float range = castle.dragHalfRange > 0 ? castle.dragHalfRange : 3;
    const float homeX = castle.transform()->Position().x;
    auto lineX = [&](float castleX, float y) {
        const float t = std::clamp((y - home.y) / std::max(0.1f, goal.y - home.y), 0.f, 1.f);
        return castleX + (goal.x - castleX) * t;
    };

    // Each zombie's place and weight.
    auto& zombies = g_player.zombies;
    zombies.clear();
    for (const auto& ref : gm.activeEnemies) {
        auto* z = dynamic_cast<game::CharacterHandler*>(ref.get());
        if (!z || !z->IsCharacterAlive()) continue;
        const Vector2 at = Flat(z->transform()->Position());
        const float near = 1.f / (1.f + std::max(0.f, at.y - home.y) * 0.3f);
        zombies.emplace_back(at, near * near);
    }
    LookUpLevel(engine);

    float best = 0, bestScore = -1e9f;
    for (float x = -range; x <= range + 1e-3f; x += 0.25f) {
        float score = 0;
        for (const auto& [at, weight] : zombies) {
            const float d = lineX(x, at.y) - at.x;
            score += 3 * weight * std::exp(-d * d / 3.f);
        }
        for (const auto& ref : g_player.gates) {
            game::GateMultiplier* g = ref.get();
            if (!Shown(g)) continue;
            const auto* box = g->GetComponent<BoxCollider2D>();
            const float half = box ? box->size().x * 0.5f : 1.f;
            const Vector2 at = Flat(g->transform()->Position());
            if (std::abs(lineX(x, at.y) - at.x) > half) continue;
            score +=
                g->gateType == game::GateType::MultiplyGate ? 0.6f * static_cast<float>(g->gateLevel) : -2.5f;
        }
        // Small steps beat long trips: the castle throws while it slides.
        score -= 0.05f * std::abs(x - homeX);
        if (score > bestScore) bestScore = score, best = x;
    }
    return best + 0.6f * std::sin(g_player.sweepClock * 1.7f);
}

void Hold(Engine& engine, game::GameManager& gm, Input& input) {
    auto* castle = dynamic_cast<game::CastleHandler*>(gm.castleHandler.get());
    if (!castle) return;
    g_player.sweepClock += Time::unscaledDeltaTime();
    const float castleX = castle->transform()->Position().x;
    float target = CastleTarget(engine, gm, *castle);
    if (castle->dragHalfRange > 0) target = std::clamp(target, -castle->dragHalfRange, castle->dragHalfRange);

    if (!g_player.held) {
        // Down where the finger would be for the castle it has, on the open field.
        const Vector2 at = ToScreen(gm, {castleX, HoldWorldY});
        if (UISystem::RaycastUI(at)) return;
        g_player.plan.push_back({Step::Down, at});
        return;
    }
    const Vector2 world = ToWorld(gm, g_player.fingerAt);
    const float maxStep = SweepSpeed * Time::unscaledDeltaTime();
    const float dx = std::clamp(target - castleX, -maxStep, maxStep);
    Vector2 to = ToScreen(gm, {world.x + dx, world.y});
    to.x = std::clamp(to.x, 20.f, static_cast<float>(ReferenceWidth) - 20.f);
    input.InjectPointerMove(to);
    g_player.fingerAt = to;
}

// The upgrade that helps most for its price, if one is affordable.
const Button* UpgradeToBuy(Engine& engine, game::GameManager& gm) {
    LookUpLevel(engine);
    const auto* grid = dynamic_cast<game::GridContainer*>(gm.GridContainer.get());
    const int cells = grid ? static_cast<int>(grid->grids.size()) : 0;
    const Button* best = nullptr;
    float bestValue = 0;
    for (const auto& ref : g_player.upgrades) {
        game::UpgradesButton* b = ref.get();
        if (!Shown(b) || !b->IsIntractable() || !b->upgradeButton || !PressPoint(b->button.get())) continue;
        float worth = 0;
        switch (b->upgradeButton->UpgradeType) {
            case game::UpgradeType::MeatRate:
                worth = 1;  // more cards in every battle
                break;
            case game::UpgradeType::Grid:
                worth = gm.GridIndex() < cells ? 1 : 0;  // room for one more troop and its merges
                break;
            case game::UpgradeType::CastleHealth:
                // The wall the zombies that get through must break.
                worth = g_player.withoutCastleUpgrade ? 0 : 0.6f;
                break;
            default:
                break;
        }
        const float value = worth / std::max(1.f, b->upgradeButton->priceCurrent());
        if (worth > 0 && value > bestValue) bestValue = value, best = b->button.get();
    }
    return best;
}

float OfferWorth(const game::PowerupCard& card, game::GameManager& gm) {
    const auto* def = card.Definition();
    if (!def) return 0;
    // How much of its wall the castle has lost: repairs and walls matter as it falls.
    const auto* castle = dynamic_cast<const game::CastleHandler*>(gm.castleHandler.get());
    const float lost =
        castle && castle->MaxHealth > 0 ? std::clamp(1 - castle->Health / castle->MaxHealth, 0.f, 1.f) : 0;
    int troops = 0;
    for (const auto& ref : gm.activePlayers)
        if (auto* u = dynamic_cast<game::CharacterHandler*>(ref.get()); u && u->IsCharacterAlive()) ++troops;
    switch (def->upgradeType) {
        case game::UpgradeType::DoubleDamageNextWave:
            return 3;
        case game::UpgradeType::StartWithMoreMeat:
            return 2.5f;
        case game::UpgradeType::HealPlayers:
            return std::min(2.5f, 0.5f + 0.1f * static_cast<float>(troops));
        case game::UpgradeType::DoubleCoinForNextWave:
            return 1.5f;
        case game::UpgradeType::CastleHeal:
            // A repair is worth it once the wall is well down: then nothing else saves the battle.
            return g_player.withoutCastlePowerups ? -1 : std::max(0.f, 12 * lost - 1);
        case game::UpgradeType::CastleMaxHealth:
            return g_player.withoutCastlePowerups ? -1 : 0.5f + 4 * lost;
        default:
            return 0.3f;
    }
}

void PlanOffer(game::GameManager& gm, game::PowerUpContainer& offer) {
    if (!LookedAt(&offer)) return;
    const Button* best = nullptr;
    float bestWorth = -1;
    for (const auto& card : offer.powerupCards) {
        if (!Shown(card.get()) || !card->buyButton || !PressPoint(card->buyButton.get())) continue;
        const float worth = OfferWorth(*card, gm);
        if (worth > bestWorth) bestWorth = worth, best = card->buyButton.get();
    }
    // Three poor cards: one shuffle, when the coins allow it.
    if (bestWorth < 1 && g_player.shufflesThisOffer < 1) {
        if (auto at = PressPoint(offer.ShuffleButton.get())) {
            ++g_player.shufflesThisOffer;
            Tap(*at);
            Pause(0.1);
            g_player.watching = nullptr;  // the new cards fly in: read them again
            return;
        }
    }
    if (auto at = best ? PressPoint(best) : std::nullopt) {
        Tap(*at);
        g_player.shufflesThisOffer = 0;
        g_player.watching = nullptr;
    }
}

void WriteBattle(Engine& engine) {
    std::printf("%s\n",
                SummaryLine(engine, Time::timeAsDouble() - g_player.levelStart, g_player.since).c_str());
    std::fflush(stdout);
    g_player.written = true;
}

}  // namespace

void AutoplayFrame(Engine& engine, const Options& o, Input& input) {
    Player& p = g_player;
    p.idle = o.idle;
    p.withoutCastleUpgrade = o.withoutCastleUpgrade;
    p.withoutCastlePowerups = o.withoutCastlePowerups;
    game::GameManager* gm = game::GameManager::Instance();
    if (gm != p.level.get()) {
        // A new level: its own battle, its own line.
        p.plan.clear();
        Lift(input);
        p.level = gm;
        p.levelStart = Time::timeAsDouble();
        p.since = CountsNow();
        p.written = false;
        p.endedAt = -1;
        p.watching = nullptr;
        p.shufflesThisOffer = 0;
        p.lookedUp = false;
    }
    if (!gm) return;
    if (gm->battleOutcome != 0 && !p.written) {
        WriteBattle(engine);
        p.endedAt = Now();
        if (o.battles && ++p.battles >= *o.battles) p.plan.clear();
    }
    // A battle past its budget has stalled: the run ends with its line, which says it never ended.
    if (o.battleSeconds && gm->battleOutcome == 0 && !p.written &&
        Time::timeAsDouble() - p.levelStart > *o.battleSeconds) {
        WriteBattle(engine);
        Lift(input);
        p.wantsQuit = true;
        return;
    }
    if (o.battles && p.battles >= *o.battles) {
        Lift(input);
        // The result panel stays up a moment, so a screenshot at exit shows it.
        p.wantsQuit = Now() - p.endedAt > 1.0;
        return;
    }
    if (!p.plan.empty()) return RunPlan(input);

    game::CanvasData* canvas = game::CanvasData::Instance();
    if (!canvas) return;
    // A first-time hint is read, then tapped away, by the idle player too: it stops the battle.
    if (const auto* hints = game::FirstTimeHints::Instance(); hints && hints->Showing()) {
        Lift(input);
        if (o.until == "hint") return;  // the run ends on it
        if (auto at = PressPoint(hints->catcher.get()); at && LookedAt(hints->catcher.get())) Tap(*at);
        return;
    }
    if (gm->battleOutcome != 0) {
        Lift(input);
        auto* win = dynamic_cast<game::WinPanel*>(canvas->WinPanel.get());
        auto* fail = dynamic_cast<game::ResultPanel*>(canvas->FailPanel.get());
        const Button* go = gm->battleOutcome > 0 ? (win ? win->NextLevelButton.get() : nullptr)
                                                 : (fail ? fail->ReloadLevelButton.get() : nullptr);
        if (auto at = PressPoint(go); at && LookedAt(go)) Tap(*at);
        return;
    }
    if (!gm->gameStarted) {
        Lift(input);
        for (const Button* moment : {canvas->TutorialShowing() ? canvas->tutorialButton.get() : nullptr,
                                     canvas->UnlockShowing() ? canvas->unlockButton.get() : nullptr}) {
            if (!moment) continue;
            if (auto at = PressPoint(moment); at && LookedAt(moment)) Tap(*at);
            return;
        }
        const Button* start = canvas->StartButton.get();
        auto at = PressPoint(start);
        if (!at || !LookedAt(start)) return;
        if (!o.idle) {
            if (const Button* upgrade = UpgradeToBuy(engine, *gm)) {
                Tap(*PressPoint(upgrade));
                Pause(GesturePause);
                return;
            }
        }
        Tap(*at);
        return;
    }
    auto* offer = dynamic_cast<game::PowerUpContainer*>(canvas->powerupContainer.get());
    if (offer && offer->IsOpen()) {
        Lift(input);
        if (!o.idle) PlanOffer(*gm, *offer);
        return;
    }
    if (o.idle) return Lift(input);
    if (PlanFieldGesture(*gm)) {
        p.nextGestureAt = Now() + GesturePause;
        return;
    }
    Hold(engine, *gm, input);
}

bool AutoplayWantsQuit() {
    return g_player.wantsQuit;
}

void AutoplayFinish(Engine& engine) {
    if (game::GameManager::Instance() && !g_player.written) WriteBattle(engine);
}

}  // namespace app
