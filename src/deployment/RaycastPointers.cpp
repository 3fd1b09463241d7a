#include "deployment/RaycastPointers.h"

#include "deployment/DraggableItem.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Transform.h"
#include "units/CharacterHandler.h"

namespace game {

RaycastPointers::RaycastPointers(const RaycastPointers&) = default;

namespace {

// A troop in the battle (alive) that `dragged` can merge into. A card's ghost merges as the fresh
// troop of its kind it stands in for.
bool CanMergeInto(const DraggableItem* onCell, const DraggableItem* dragged) {
    if (!onCell || !dragged || onCell == dragged) return false;
    const CharacterHandler* target = onCell->CharacterHandler.get();
    if (!target || !target->IsCharacterAlive()) return false;
    if (const CharacterHandler* kind = dragged->standsInFor.get()) return target->IsSameType(kind);
    const CharacterHandler* mover = dragged->CharacterHandler.get();
    if (!mover || !mover->IsCharacterAlive()) return false;
    return target->IsSameType(mover);
}

}  // namespace

void RaycastPointers::InitThisPoint(DraggableItem* k) {
    draggableItem = k;
}

void RaycastPointers::OnStartDrag() {
    ReleaseCell();
}

void RaycastPointers::ReleaseCell() {
    // A cell another troop has been dropped on since is that troop's now.
    if (GridData* cell = CurrentGrid.get();
        cell && (!cell->objectOnGrid || cell->objectOnGrid == draggableItem))
        cell->RemoveFill();
}

std::pair<bool, bool> RaycastPointers::CheckHit() {
    upgradable = false;
    const std::uint32_t mask = draggableItem ? draggableItem->GridLayers : 0;
    // A ray of no length is a point query.
    const platform::Vector3 at = transform()->Position();
    platform::Collider2D* hit = platform::Physics2D::OverlapPoint({at.x, at.y}, mask);
    if (!hit) {
        AssumedGrid = nullptr;
        return {false, false};
    }
    GridData* cell = hit->gameObject()->GetComponent<GridData>();
    AssumedGrid = cell;
    if (cell) upgradable = CanMergeInto(cell->objectOnGrid.get(), draggableItem.get());
    return {true, upgradable};
}

void RaycastPointers::SwitchGrid(bool k) {
    if (!k) return;
    if (GridData* assumed = AssumedGrid.get()) {
        // The old cell was let go at the pick-up. If it names a troop now, that is this one (through
        // another of its probes, this very drop) or another one: either way it is not ours to free.
        if (GridData* old = CurrentGrid.get(); old && old != assumed && !old->objectOnGrid) old->RemoveFill();
        CurrentGrid = assumed;
        assumed->Fill(draggableItem.get());
    } else if (GridData* current = CurrentGrid.get()) {
        current->Fill(draggableItem.get());
    }
}

void RaycastPointers::OnEndDrag(bool allhit) {
    platform::Log::Detail("EndDrag");
    SwitchGrid(allhit);
}

void RaycastPointers::SwapColor(platform::Color k) {
    if (GridData* cell = AssumedGrid.get()) cell->Tint(k);
}

}  // namespace game
