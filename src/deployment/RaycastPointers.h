#pragma once
// One probe of a troop: a child point that finds the grid cell under it and holds that cell while
// the troop stands on it.
#include <utility>

#include "deployment/GridData.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace game {

class DraggableItem;

class RaycastPointers : public platform::Component {
    PLATFORM_COMPONENT(RaycastPointers)
public:
    RaycastPointers() = default;
    // Defaulted where DraggableItem is complete.
    RaycastPointers(const RaycastPointers&);

    platform::Ref<GridData> CurrentGrid;
    platform::Ref<GridData> AssumedGrid;
    platform::Ref<DraggableItem> draggableItem;

    void InitThisPoint(DraggableItem* k);
    // Lets go of the cell it holds (and keeps pointing at it).
    void OnStartDrag();
    // (over a cell, would merge): merging needs the cell to hold another troop that this probe's
    // troop can merge into.
    std::pair<bool, bool> CheckHit();
    // Moves the probe's marking to the cell it found, when `k` (the whole troop fits).
    void SwitchGrid(bool k);
    void OnEndDrag(bool allhit);
    void SwapColor(platform::Color k);
    // Lets go of the cell it holds, unless another troop has been marked on it since.
    void ReleaseCell();

private:
    bool upgradable = false;
};

}  // namespace game
