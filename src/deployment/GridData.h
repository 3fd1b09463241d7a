#pragma once
// One cell of the placement grid: which troop is marked on it, and its tint.
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SpriteRenderer.h"

namespace game {

class DraggableItem;

class GridData : public platform::Component {
    PLATFORM_COMPONENT(GridData)
public:
    GridData() = default;
    // Defaulted where DraggableItem is complete.
    GridData(const GridData&);

    platform::Ref<DraggableItem> objectOnGrid;
    platform::Ref<platform::SpriteRenderer> spriteRenderer;
    platform::Color FilledColor = platform::Color::White();
    platform::Color UnfilledColor = platform::Color::White();
    bool isFilled = false;

    // Filling a filled cell hands it to `k`.
    void Fill(DraggableItem* k);
    void RemoveFill();
    void Tint(platform::Color colour);
    // The tint of its state: filled or free.
    void ShowState();
};

}  // namespace game
