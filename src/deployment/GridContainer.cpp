/*
 * Switches cells on up to the persisted count and recolours them during and after a drag, leaving
 * their filled state alone.
 */
#include "deployment/GridContainer.h"

#include "core/GameManager.h"
#include "deployment/DraggableItem.h"
#include "deployment/RaycastPointers.h"
#include "platform/GameObject.h"

namespace game {

void GridContainer::OnStart() {
    RefreshGrids(false);
}

void GridContainer::RefreshGrids(bool /*upgraded*/) {
    if (GameManager* gm = GameManager::Instance()) LastGridIndex = gm->GridIndex();
    // A count of 5 leaves cells 0 to 4 active and turns off the rest.
    for (std::size_t i = 0; i < grids.size(); ++i)
        if (GridData* cell = grids[i].get())
            cell->gameObject()->SetActive(static_cast<int>(i) < LastGridIndex);
}

void GridContainer::ShowPlacement(DraggableItem& item) {
    for (const auto& cell : grids)
        if (cell) cell->Tint(IdleColor);
    // Merge is tested first because allHit is also true for a merge.
    const platform::Color colour =
        item.IsUpgradable() ? AllFilledColor : (item.allHit ? FilledColor : NotRightFitColor);
    for (const auto& probe : item.RaycastPoints)
        if (probe) probe->SwapColor(colour);
}

void GridContainer::ShowCellStates() {
    for (const auto& cell : grids)
        if (cell) cell->ShowState();
}

}  // namespace game
