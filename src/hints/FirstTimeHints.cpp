/*
 * Looks each frame for the first unseen hint whose moment has come, shows it and animates its hand
 * until it is closed. OnUpdate keeps the timers and walks the list; MomentFor decides whether a
 * kind can show and works out where the hand goes and what must stay visible. Show then records
 * the hint as seen, places bubble and hand from that result and holds the battle clock if a battle
 * has started. Close undoes the screen changes and the hold, and starts the gap before the next
 * search.
 */
#include "hints/FirstTimeHints.h"

#include <algorithm>
#include <cmath>

#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "deployment/DraggableItem.h"
#include "deployment/GridContainer.h"
#include "deployment/GridData.h"
#include "deployment/RaycastPointers.h"
#include "deployment/TroopCardInteractable.h"
#include "deployment/TroopLoader.h"
#include "economy/PowerUpContainer.h"
#include "economy/PowerupCard.h"
#include "economy/UpgradesButton.h"
#include "platform/Camera.h"
#include "platform/Graphics.h"
#include "platform/Scene.h"
#include "platform/SettingsStore.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "presentation/BattleClock.h"
#include "presentation/PauseMenu.h"
#include "units/CharacterHandler.h"
#include "waves/GateMultiplier.h"

namespace game {

using platform::ScreenRect;
using platform::Vector2;
using platform::Vector3;

namespace {

// Tests the whole chain of parents, so a card on a hidden panel does not count; neither does a
// null or a component without an object.
bool Shown(const platform::Component* c) {
    return c && c->gameObject() && c->gameObject()->activeInHierarchy();
}

ScreenRect Around(Vector2 p, Vector2 half) {
    return {p - half, p + half};
}

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
    return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
}

// A finger that points at a thing touches its lower edge, so the hand hangs below it and leaves the
// thing itself (a gate's number, a button's words) in sight.
Vector2 UnderEdge(const ScreenRect& r) {
    // Twelve units above the lower edge, or a quarter of the height when that is less: a box 40
    // high gives 10, one 100 high gives 12.
    return {r.Centre().x, r.min.y + std::min(12.f, r.Size().y * 0.25f)};
}

// Without a camera the world x and y pass through unchanged, so callers get a point in either
// case.
Vector2 OnScreen(const GameManager& gm, Vector3 world) {
    platform::Camera* cam = gm.mainCam ? gm.mainCam.get() : platform::Camera::main();
    if (!cam) return {world.x, world.y};
    const Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

// Where a troop's origin goes for its (first) probe to be over the middle of `cell`.
Vector3 OverCell(const GridData& cell, const DraggableItem* item) {
    // A probe sits off its troop's origin, so its offset is taken away: for a cell at (2, 3) and a
    // probe at (0, -0.5) the origin goes to (2, 3.5).
    Vector3 at = cell.transform()->Position();
    if (item && !item->RaycastPoints.empty() && item->RaycastPoints.front())
        at -= item->RaycastPoints.front()->transform()->localPosition;
    return at;
}

// The cell `item` holds, if any.
GridData* HeldCell(const DraggableItem& item) {
    // Being over a cell is not enough: a dragged troop's probe can point at a cell another holds,
    // so the cell must name this item as its own.
    for (const auto& probe : item.RaycastPoints)
        if (probe && probe->CurrentGrid && probe->CurrentGrid->objectOnGrid.get() == &item)
            return probe->CurrentGrid.get();
    return nullptr;
}

}  // namespace

std::string FirstTimeHints::KeyOf(HintKind kind) {
    return "Hint" + std::string(platform::NameOf(kind));
}

bool FirstTimeHints::Seen(HintKind kind) {
    return platform::SettingsStore::Current().GetInt(KeyOf(kind), 0, 0, 1) != 0;
}

void FirstTimeHints::SeeAll() {
    for (const auto& [name, kind] : HintKindNames)
        if (!Seen(kind)) platform::SettingsStore::Current().SetInt(KeyOf(kind), 1);
}

bool FirstTimeHints::Showing() const {
    return _shown >= 0;
}

std::optional<HintKind> FirstTimeHints::ShownKind() const {
    // The list is public and could shrink while a hint is up, so the index is checked against its
    // size.
    if (_shown < 0 || _shown >= static_cast<int>(hints.size())) return std::nullopt;
    return hints[static_cast<std::size_t>(_shown)].kind;
}

void FirstTimeHints::OnStart() {
    if (catcher) catcher->onClick.Add<&FirstTimeHints::Close>(this);
    if (screen) screen->SetActive(false);
}

void FirstTimeHints::OnDestroy() {
    // Let go of the clock first: a scene torn down with a hint up must not leave it held.
    HoldBattle(false);
    Singleton::OnDestroy();
}

void FirstTimeHints::HoldBattle(bool held) {
    // Repeated calls with the same value stop here, so the clock gets one release for one hold.
    if (_holding == held) return;
    _holding = held;
    if (BattleClock* clock = BattleClock::Instance()) clock->HoldForHint(held);
}

void FirstTimeHints::Close() {
    // With nothing up this must change nothing, or a stray call would restart the gap.
    if (_shown < 0) return;
    _shown = -1;
    if (screen) screen->SetActive(false);
    if (platform::GameObject* line = _pointing.standsFor.get()) line->SetActive(true);
    _pointing.standsFor.Reset();
    HoldBattle(false);
    _closedAt = platform::Time::timeAsDouble();
}

void FirstTimeHints::OnUpdate() {
    if (Showing()) return MoveHand();
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->battleOutcome != 0) return;
    if (const PauseMenu* pause = PauseMenu::Instance(); pause && pause->IsOpen()) return;
    const double now = platform::Time::timeAsDouble();
    // Noted before the gap check below can return, so the settle time runs on during the gap. The
    // same goes for the offer's start, which is cleared whenever the offer is closed so that each
    // opening waits its full delay.
    if (gm->gameStarted && _battleSince < 0) _battleSince = now;
    const auto* canvas = CanvasData::Instance();
    const auto* offer =
        canvas ? dynamic_cast<const PowerUpContainer*>(canvas->powerupContainer.get()) : nullptr;
    const bool offerOpen = offer && offer->IsOpen();
    if (!offerOpen)
        _offerSince = -1;
    else if (_offerSince < 0)
        _offerSince = platform::Time::unscaledTimeAsDouble();
    // Closed at 10 with a gap of 3, nothing shows before 13. The far negative starting value of
    // _closedAt lets the first hint through at once.
    if (now - _closedAt < gap) return;
    _seen.resize(hints.size(), false);
    for (std::size_t i = 0; i < hints.size(); ++i) {
        const HintSpec& hint = hints[i];
        if (level < hint.fromLevel || _seen[i]) continue;
        if (Seen(hint.kind)) {
            // Show writes the store but not this flag, so a hint just shown is picked up here on
            // the next search.
            _seen[i] = true;
            continue;
        }
        // A hint whose moment has not come does not block the ones after it; it is asked again
        // next frame.
        if (auto at = MomentFor(hint.kind)) {
            _shown = static_cast<int>(i);
            Show(hint, *at);
            return;
        }
    }
}

std::optional<FirstTimeHints::Pointing> FirstTimeHints::MomentFor(HintKind kind) {
    GameManager* gm = GameManager::Instance();
    const CanvasData* canvas = CanvasData::Instance();
    // One moment at a time: the first battle's tutorial and a new card's moment go first.
    if (!gm || !canvas || canvas->TutorialShowing() || canvas->UnlockShowing()) return std::nullopt;
    // Null when there is no container or it is of another type. offerOpen is then false, and the
    // Offer case relies on that before it uses the pointer.
    const auto* offer = dynamic_cast<const PowerUpContainer*>(canvas->powerupContainer.get());
    const bool offerOpen = offer && offer->IsOpen();
    const double now = platform::Time::timeAsDouble();
    // The field's hints wait for the battle to be under way, and never come over the offer.
    const bool fieldReady =
        gm->gameStarted && !offerOpen && _battleSince >= 0 && now - _battleSince >= settle;
    const Vector2 reach{130, 130};  // round a point the hand goes to: the hand and the finger's target

    switch (kind) {
        case HintKind::Cards: {
            if (!fieldReady) return std::nullopt;
            const auto* loader = dynamic_cast<const TroopLoader*>(gm->TroopsLoader.get());
            const auto* grid = dynamic_cast<const GridContainer*>(gm->GridContainer.get());
            if (!loader || !grid) return std::nullopt;
            const TroopCardInteractable* card = nullptr;
            for (const auto& c : loader->troopsCards)
                if (Shown(c.get()) && c->IsAffordable() && c->rectTransform && !c->isDragging) {
                    card = c.get();
                    break;
                }
            const GridData* free = nullptr;
            for (const auto& cell : grid->grids)
                if (Shown(cell.get()) && !cell->isFilled) {
                    free = cell.get();
                    break;
                }
            // The hand needs both ends of the drag: a card that can be played now and an empty
            // cell to take it.
            if (!card || !free) return std::nullopt;
            Pointing p;
            p.drag = true;
            p.from = card->rectTransform->Centre();
            // The ghost's probe sets the end point, so the hand stops where the troop's origin
            // belongs, which may be off the cell's middle.
            p.to = OnScreen(*gm, OverCell(*free, card->ghost.get()));
            p.covers = Union(card->rectTransform->Rect(), Around(p.to, reach));
            return p;
        }
        case HintKind::Merge: {
            if (!fieldReady) return std::nullopt;
            std::vector<Troop>& troops = _troops;
            troops.clear();
            for (const auto& ref : gm->activePlayers) {
                const auto* unit = dynamic_cast<const CharacterHandler*>(ref.get());
                if (!unit || !unit->IsCharacterAlive()) continue;
                const auto* item = unit->GetComponent<DraggableItem>();
                if (!item || !item->isSpawned || item->isBeingDragged) continue;
                // Raw pointers, used within this call alone; the next call clears the list before
                // filling it again. The cell is null for a troop that holds none.
                troops.push_back({item, unit, HeldCell(*item)});
            }
            // Just the target of the merge needs a cell; the mover may stand anywhere. Both orders
            // of a pair come up, so with A off the grid and B on a cell, A is carried onto B.
            for (const Troop& onCell : troops) {
                if (!onCell.cell) continue;
                for (const Troop& mover : troops) {
                    if (mover.item == onCell.item || !onCell.unit->IsSameType(mover.unit)) continue;
                    Pointing p;
                    p.drag = true;
                    p.from = OnScreen(*gm, mover.unit->transform()->Position());
                    p.to = OnScreen(*gm, OverCell(*onCell.cell, mover.item));
                    p.covers = Union(Around(p.from, reach), Around(p.to, reach));
                    return p;
                }
            }
            return std::nullopt;
        }
        case HintKind::Gates:
        case HintKind::RedGates: {
            if (!fieldReady) return std::nullopt;
            const GateType wanted = kind == HintKind::Gates ? GateType::MultiplyGate : GateType::SubtractGate;
            // The gates are made with the level, shown or not: one walk of the scene finds them.
            if (!_gatesFound) {
                // Set before the walk and whatever it finds, so a level without gates is not
                // searched again every frame.
                _gatesFound = true;
                std::vector<GateMultiplier*> found;
                if (platform::Scene* s = gameObject()->scene()) s->FindObjectsOfType(found, true);
                _gates.assign(found.begin(), found.end());
            }
            for (const auto& ref : _gates) {
                const GateMultiplier* gate = ref.get();
                if (!gate || !gate->gameObject()->activeInHierarchy() || gate->gateType != wanted) continue;
                Pointing p;
                const Vector2 middle = OnScreen(*gm, gate->transform()->Position());
                // Stands in when the gate has no sprite: a box 120 by 60 round its middle.
                ScreenRect art = Around(middle, {60, 30});
                if (const auto* sprite =
                        gate->gameObject()->GetComponentInChildren<platform::SpriteRenderer>()) {
                    const platform::Bounds b = sprite->Bounds();
                    art = {OnScreen(*gm, b.Min()), OnScreen(*gm, b.Max())};
                }
                p.to = UnderEdge(art);
                p.covers = art;
                return p;
            }
            return std::nullopt;
        }
        case HintKind::Offer: {
            // An open offer also means `offer` is not null, which the lines below depend on. The
            // delay runs on unscaled time, as _offerSince does.
            if (!offerOpen || _offerSince < 0 ||
                platform::Time::unscaledTimeAsDouble() - _offerSince < offerDelay)
                return std::nullopt;
            std::vector<const PowerupCard*> cards;
            for (const auto& card : offer->powerupCards)
                if (Shown(card.get())) cards.push_back(card.get());
            if (cards.empty()) return std::nullopt;
            // Three cards give the second, two also the second, one the first.
            const PowerupCard* middle = cards[cards.size() / 2];
            const auto* middleRect = middle->GetComponent<platform::RectTransform>();
            if (!middleRect) return std::nullopt;
            Pointing p;
            p.to = UnderEdge(middle->buyButton
                                 ? middle->buyButton->GetComponent<platform::RectTransform>()->Rect()
                                 : middleRect->Rect());
            // Starts from the finger's surroundings and grows to take in each shown card and the
            // shuffle button, so the bubble hides none of the choices.
            p.covers = Around(p.to, reach);
            for (const PowerupCard* card : cards)
                if (const auto* r = card->GetComponent<platform::RectTransform>())
                    p.covers = Union(p.covers, r->Rect());
            if (offer->ShuffleButton)
                if (const auto* r = offer->ShuffleButton->GetComponent<platform::RectTransform>())
                    p.covers = Union(p.covers, r->Rect());
            return p;
        }
        case HintKind::Upgrade: {
            if (gm->gameStarted || !canvas->StartUI || !canvas->StartUI->activeInHierarchy())
                return std::nullopt;
            // Only on the start panel as it stands: nothing (the settings) open over it.
            const platform::Button* start = canvas->StartButton.get();
            const auto* startRect = start ? start->GetComponent<platform::RectTransform>() : nullptr;
            if (!startRect || platform::UISystem::RaycastUI(startRect->Centre()) != start->gameObject())
                return std::nullopt;
            std::vector<UpgradesButton*> buttons;
            if (platform::Scene* s = gameObject()->scene()) s->FindObjectsOfType(buttons);
            for (const UpgradesButton* b : buttons) {
                const auto* rect = b->GetComponent<platform::RectTransform>();
                // Reads the result of the button's own last check, so the hint points at an
                // upgrade that the coins cover and that is not maxed.
                if (!b->IsIntractable() || !rect) continue;
                Pointing p;
                p.to = UnderEdge(rect->Rect());
                p.covers = rect->Rect();
                // The heading over the cards stays in sight; the panel's tip under them gives way.
                if (const platform::Transform* heading = b->transform()->Parent()->Find("Heading"))
                    if (const auto* r = heading->GetComponent<platform::RectTransform>())
                        p.covers = Union(p.covers, r->Rect());
                // Kept in the result and not hidden here, as this is still the search; Show hides
                // it and Close brings it back.
                if (platform::Transform* tip = canvas->StartUI->transform()->Find("Card/Hint"))
                    p.standsFor = tip->gameObject();
                return p;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void FirstTimeHints::Show(const HintSpec& hint, const Pointing& at) {
    // Kept at once, as the tutorial's index is: quitting while it is up does not bring it back.
    platform::SettingsStore::Current().SetInt(KeyOf(hint.kind), 1);
    _pointing = at;
    // The bubble leaves the hand in sight too, wherever its path takes it.
    if (hand) {
        // The hand's middle lies at the point minus `fingertip`, so its box is taken round that. A
        // tap counts `to` alone: its `from` is still (0, 0) and would stretch the covered area to
        // the screen's corner.
        const Vector2 half = hand->sizeDelta * 0.5f;
        for (Vector2 p : {at.from, at.to})
            if (at.drag || p == at.to)
                _pointing.covers = Union(_pointing.covers, Around(p - fingertip, half));
    }
    // Unscaled, so the hand keeps moving whatever game time does. It must be set before MoveHand
    // below, which places the hand for this first frame from it.
    _shownAt = platform::Time::unscaledTimeAsDouble();
    if (screen) screen->SetActive(true);
    if (platform::GameObject* line = _pointing.standsFor.get()) line->SetActive(false);
    PlaceBubble(hint.text, _pointing.covers);
    MoveHand();
    const GameManager* gm = GameManager::Instance();
    // The upgrade hint shows before the battle starts, so it takes no hold.
    if (gm && gm->gameStarted) HoldBattle(true);
}

void FirstTimeHints::PlaceBubble(const std::string& text, const ScreenRect& covers) {
    if (bubbleText) bubbleText->text = text;
    if (!bubble) return;
    // The width stays as laid out and the height follows the wrapped text.
    const float width = bubble->sizeDelta.x;
    const float font = bubbleText ? bubbleText->fontSize : 40;
    // A guess of one line for when there are no graphics to measure with: a font size of 40 gives
    // 50.
    float words = font * 1.25f;
    if (platform::Graphics* g = platform::Graphics::Current(); g && g->IsInitialised())
        words = g->MeasureText(text, font, width - 2 * bubblePadding).y;
    const float height = words + 2 * bubblePadding + tapLineHeight;
    bubble->sizeDelta.y = height;
    const float half = height / 2;
    // Above what it points at if there is room under the top bar, else below it over the card bar;
    // with room on neither side, the side with more, as far from it as the screen allows.
    const float above = covers.max.y + clearance + half, below = covers.min.y - clearance - half;
    float y;
    // With a bubble 200 high, clearance 36 and limits 1690 and 270: a subject at 800 to 1000 puts
    // the middle above, at 1136. One at 900 to 1600 would need 1836 above, so it goes below, at
    // 764. One at 400 to 1600 fits neither; 130 units below beat 90 above, so the bubble rests on
    // the lower limit at 370 and overlaps the subject.
    if (above + half <= top)
        y = above;
    else if (below - half >= bottom)
        y = below;
    else
        y = (top - covers.max.y) >= (covers.min.y - bottom) ? top - half : bottom + half;
    bubble->anchoredPosition = {platform::ReferenceWidth * 0.5f, y};
}

void FirstTimeHints::MoveHand() {
    if (!hand) return;
    const float t = static_cast<float>(platform::Time::unscaledTimeAsDouble() - _shownAt);
    Vector2 at = _pointing.to;
    if (_pointing.drag) {
        // Down on the card or the troop, carried over, held there a moment; again.
        constexpr float Press = 0.3f, Carry = 1.1f, Rest = 0.5f;
        // One round lasts 1.9 seconds, so at 2.0 the hand is 0.1 into the next press, back at the
        // start.
        const float phase = std::fmod(t, Press + Carry + Rest);
        // Clamping gives the two pauses: 0 during the press, 1 during the rest. The next line
        // eases both ends; a quarter of the way in time is about 0.16 of the path, half is half.
        float k = std::clamp((phase - Press) / Carry, 0.f, 1.f);
        k = k * k * (3 - 2 * k);
        at = _pointing.from + (_pointing.to - _pointing.from) * k;
    } else {
        // The absolute value makes the finger dip up to 16 units below the point and return to it,
        // about once a second, without rising above it.
        at.y -= 16 * std::abs(std::sin(t * 3.2f));  // a tapping finger
    }
    // Positions the hand's middle so that the fingertip, not the middle, lands on the point.
    hand->anchoredPosition = at - fingertip;
}

}  // namespace game
