/*
 * Carries a troop, or a card's ghost, under the pointer and settles it on the placement grid. A
 * drag runs OnStartDrag, OnDrag and then OnEndDrag or CancelDrag, with isBeingDragged guarding the
 * later steps. Each move and drop reruns isPlacedRight, which asks the probes for their cells and
 * leaves allHit, upgradable and assumedGridData for the tinting and the drop to use. A spawned
 * troop's drop either merges into the troop on the found cell or has its probes mark theirs.
 */
#include "deployment/DraggableItem.h"

#include "core/GameManager.h"
#include "deployment/GridContainer.h"
#include "deployment/RaycastPointers.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Transform.h"
#include "platform/Tweens.h"
#include "units/CharacterHandler.h"

namespace game {

DraggableItem::DraggableItem(const DraggableItem&) = default;

using platform::Vector2;
using platform::Vector3;

namespace {

// Null without a game manager, or when it holds a grid of another type, so callers check before
// tinting.
GridContainer* Grid() {
    GameManager* gm = GameManager::Instance();
    return gm ? dynamic_cast<GridContainer*>(gm->GridContainer.get()) : nullptr;
}

}  // namespace

void DraggableItem::OnStart() {
    if (game::CharacterHandler* troop = CharacterHandler.get())
        troop->CHARACTER_DIED.Add<&DraggableItem::OnKilled>(this);
    // A probe takes its layer mask from its item and searches with mask 0 until linked. One that
    // is already linked keeps its item.
    for (const auto& probe : RaycastPoints)
        if (probe && !probe->draggableItem) probe->InitThisPoint(this);
}

void DraggableItem::MoveTo(Vector2 p) {
    transform()->SetPosition(Vector3(p, 0));
}

void DraggableItem::OnStartDrag(Vector2 mousePosition) {
    isBeingDragged = true;
    MoveTo(mousePosition);
    const Vector3 at = transform()->Position();
    DragOffset = Vector2(at.x, at.y) - mousePosition;
    if (CharacterHandler) CharacterHandler->canAttack = false;
    if (platform::GameObject* range = RangeObject.get()) {
        // The ring shows the reach the troop has now: merges and powerups change it.
        if (CharacterHandler && CharacterHandler->AttackDistance() > 0) {
            // The scale is a diameter: a reach of 1.5 gives a ring scaled to 3.
            const float d = 2 * CharacterHandler->AttackDistance();
            range->transform()->localScale = Vector3(d, d, 1);
        }
        range->SetActive(true);
    }
    // The probes free their cells at the pick-up, so the troop's old place counts as empty while
    // it is carried.
    for (const auto& probe : RaycastPoints)
        if (probe) probe->OnStartDrag();
}

void DraggableItem::OnDrag(Vector2 mousePosition) {
    // Dropped by its death while held: the finger lets go of it.
    if (!isBeingDragged) return;
    MoveTo(mousePosition + DragOffset);
    // Must run before ShowPlacement, which relies on the probe count and merge report it leaves.
    isPlacedRight();
    ShowPlacement();
}

void DraggableItem::ShowPlacement() {
    GridContainer* grid = Grid();
    if (!grid) return;
    // The probes after the one that decided were not looked at: look, so their cells show too.
    for (std::size_t i = _probesChecked; i < RaycastPoints.size(); ++i)
        if (RaycastPointers* probe = RaycastPoints[i].get()) probe->CheckHit();
    grid->ShowPlacement(*this);
}

void DraggableItem::OnEndDrag() {
    if (!isBeingDragged) return;
    if (CharacterHandler) CharacterHandler->canAttack = true;
    isBeingDragged = false;
    // Judged afresh at the release, because the troop on a cell may have died or changed since the
    // last move.
    isPlacedRight();
    if (RangeObject) RangeObject->SetActive(false);
    if (GridContainer* grid = Grid()) grid->ShowCellStates();
    if (!isSpawned) return;
    // A merge returns before the probes are told of the drop, so the carried troop marks no cell.
    if (upgradable) {
        GridData* cell = assumedGridData.get();
        DraggableItem* target = cell ? cell->objectOnGrid.get() : nullptr;
        if (target && target->CharacterHandler)
            target->CharacterHandler->UpgradeCharacter(CharacterHandler.get());
        return;
    }
    // The probes mark their cells only if allHit is true; one misfit keeps them all from marking.
    for (const auto& probe : RaycastPoints)
        if (probe) probe->OnEndDrag(allHit);

    platform::Camera* cam = platform::Camera::main();
    if (!cam) return;
    const Vector3 to = cam->ScreenToWorldPoint(Vector3(platform::Input::PointerPosition(), 0));
    // The glide outlasts this call, so it holds a Ref and ends if the transform is destroyed
    // meanwhile.
    platform::Ref<platform::Transform> t = transform();
    platform::Tweens::Current().Vec3(t->Position(), Vector3(to.x, to.y, 0), 0.3f,
                                     [t](Vector3 p) {
                                         if (t) t->SetPosition(p);
                                     },
                                     {.alive = [t] { return static_cast<bool>(t); }});
}

// The first probe that reports a merge or a miss decides. With three probes and the second off the
// grid, allHit is false and _probesChecked is 2, leaving only the third for ShowPlacement to
// query.
bool DraggableItem::isPlacedRight() {
    allHit = true;
    upgradable = false;
    _probesChecked = RaycastPoints.size();
    for (std::size_t i = 0; i < RaycastPoints.size(); ++i) {
        RaycastPointers* probe = RaycastPoints[i].get();
        if (!probe) continue;
        const auto [overCell, mergeable] = probe->CheckHit();
        if (mergeable) {
            allHit = true;
            upgradable = true;
            assumedGridData = probe->AssumedGrid;
            _probesChecked = i + 1;
            break;
        }
        if (!overCell) {
            allHit = false;
            upgradable = false;
            _probesChecked = i + 1;
            break;
        }
    }
    return allHit;
}

void DraggableItem::CancelDrag() {
    if (!isBeingDragged) return;
    isBeingDragged = false;
    if (CharacterHandler) CharacterHandler->canAttack = true;
    if (RangeObject) RangeObject->SetActive(false);
    if (GridContainer* grid = Grid()) grid->ShowCellStates();
}

void DraggableItem::SettleWhereItStands() {
    if (!isSpawned) return;
    // Its first run, which links the probes, may still be ahead.
    for (const auto& probe : RaycastPoints)
        if (probe && !probe->draggableItem) probe->InitThisPoint(this);
    isPlacedRight();
    // Drops any merge report the check has just made, since this path only marks cells.
    upgradable = false;
    for (const auto& probe : RaycastPoints)
        if (probe) probe->OnEndDrag(allHit);
    if (GridContainer* grid = Grid()) grid->ShowCellStates();
}

// Clearing isBeingDragged makes any later OnDrag or OnEndDrag from the pointer return at once.
void DraggableItem::OnKilled(game::CharacterHandler* /*k*/) {
    for (const auto& probe : RaycastPoints)
        if (probe) probe->ReleaseCell();
    if (pickArea) pickArea->SetEnabled(false);
    if (isBeingDragged) {
        // A troop that falls while held is dropped where it fell and marks nothing.
        isBeingDragged = false;
        if (RangeObject) RangeObject->SetActive(false);
        if (GridContainer* grid = Grid()) grid->ShowCellStates();
    }
}

void DraggableItem::OnTakenFromPool() {
    if (pickArea) pickArea->SetEnabled(true);
    isBeingDragged = false;
    upgradable = false;
    assumedGridData = nullptr;
    if (RangeObject) RangeObject->SetActive(false);
}

bool DraggableItem::CallMethod(std::string_view name) {
    if (name == "OnTakenFromPool") return OnTakenFromPool(), true;
    return Component::CallMethod(name);
}

}  // namespace game
