/*
 * Keeps a cell's occupant, filled flag and tint in step as it is taken or freed.
 */
#include "deployment/GridData.h"

#include "deployment/DraggableItem.h"
#include "platform/Log.h"

namespace game {

GridData::GridData(const GridData&) = default;

void GridData::Fill(DraggableItem* k) {
    platform::Log::Detail("FillingGrid");
    objectOnGrid = k;
    isFilled = true;
    Tint(FilledColor);
}

void GridData::RemoveFill() {
    objectOnGrid = nullptr;
    isFilled = false;
    Tint(UnfilledColor);
}

// Changes the colour only, so a passing tint leaves isFilled intact for ShowState.
void GridData::Tint(platform::Color colour) {
    if (spriteRenderer) spriteRenderer->color = colour;
}

void GridData::ShowState() {
    Tint(isFilled ? FilledColor : UnfilledColor);
}

}  // namespace game
