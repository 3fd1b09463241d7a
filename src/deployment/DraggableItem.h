#pragma once
// A troop the player can pick up and carry onto the placement grid. Its probes find the cells it
// would cover; a drop where every probe is over a cell marks those cells, and a drop onto a cell
// holding a troop it can merge with merges the two.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Interfaces.h"
#include "deployment/GridData.h"
#include "platform/Collider2D.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Vector.h"

namespace game {

class CharacterHandler;
class RaycastPointers;

class DraggableItem : public platform::Component, public IDraggable {
    PLATFORM_COMPONENT(DraggableItem)
public:
    DraggableItem() = default;
    // Defaulted where the troop and its probes are complete.
    DraggableItem(const DraggableItem&);

    platform::Ref<game::CharacterHandler> CharacterHandler;
    platform::Ref<platform::GameObject> RangeObject;  // shown while held
    bool isSpawned = false;                           // only such items mark cells and merge at a drop
    std::vector<platform::Ref<RaycastPointers>> RaycastPoints;
    std::uint32_t GridLayers = 0;
    bool allHit = false;
    bool isBeingDragged = false;
    platform::Vector2 DragOffset{0, 0};
    // What the finger catches; it goes with the troop's death, so the fallen cannot be carried.
    platform::Ref<platform::Collider2D> pickArea;
    // Set on a card's picture of the troop it will put down (its ghost, which has no troop of its
    // own): the cells under it are judged, merges included, as for a fresh troop of this kind.
    platform::Ref<game::CharacterHandler> standsInFor;

    // IDraggable
    void OnStartDrag(platform::Vector2 mousePosition) override;
    void OnDrag(platform::Vector2 mousePosition) override;
    void OnEndDrag() override;
    DraggableItem* GetDraggableItem() override { return this; }

    // Checks the probes in order until one decides; a troop without probes always fits.
    bool isPlacedRight();
    // Lets go without a drop: nothing is marked or merged, and the cells show their own tints again.
    void CancelDrag();
    // A troop just put down at its place by a card: the cells its probes are over take it, as a drop
    // there would (it merges with nothing: a card's merge is its own, TroopCardInteractable).
    void SettleWhereItStands();
    void OnKilled(game::CharacterHandler* k);
    // The troop's object starts another life: it can be picked up again.
    void OnTakenFromPool();
    bool CallMethod(std::string_view name) override;

    // The last check's merge report and the cell whose troop would absorb this one.
    bool IsUpgradable() const { return upgradable; }
    GridData* AssumedGridData() const { return assumedGridData.get(); }

protected:
    void OnStart() override;

private:
    void ShowPlacement();
    void MoveTo(platform::Vector2 p);

    bool upgradable = false;
    platform::Ref<GridData> assumedGridData;
    std::size_t _probesChecked = 0;
};

}  // namespace game
