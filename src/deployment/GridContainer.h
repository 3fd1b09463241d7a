#pragma once
#include "core/Interfaces.h"
#include "platform/Component.h"

namespace game {

// Completed by the placement grid work.
class GridContainer : public platform::Component, public IGrid {
    PLATFORM_COMPONENT(GridContainer)
public:
    int LastGridIndex = 0;  // number of active cells

    // Takes the persisted cell count; the flag does not change the effect.
    void RefreshGrids(bool upgraded) override;
};

}  // namespace game
