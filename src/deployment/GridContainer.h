#pragma once
// The placement grid's cells, in activation order, and how many of them are in play (the persisted
// count the grid upgrade raises). Its palette tints the cells under a troop while it is held.
#include <vector>

#include "core/Interfaces.h"
#include "deployment/GridData.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace game {

class DraggableItem;

class GridContainer : public platform::Component, public IGrid {
    PLATFORM_COMPONENT(GridContainer)
public:
    std::vector<platform::Ref<GridData>> grids;
    int LastGridIndex = 0;  // cells with an index below it are active
    platform::Color IdleColor = platform::Color::White();
    platform::Color FilledColor = platform::Color::White();
    platform::Color NotRightFitColor = platform::Color::White();
    platform::Color AllFilledColor = platform::Color::White();

    // Takes the persisted cell count; the flag does not change the effect.
    void RefreshGrids(bool upgraded) override;
    int CellCount() const override { return static_cast<int>(grids.size()); }

    // While `item` is held: the cells under its probes say whether it would fit (FilledColor), would
    // merge (AllFilledColor) or would not fit (NotRightFitColor); every other cell is IdleColor.
    void ShowPlacement(DraggableItem& item);
    // Back to each cell's own tint, filled or free.
    void ShowCellStates();

protected:
    void OnStart() override;
};

}  // namespace game
