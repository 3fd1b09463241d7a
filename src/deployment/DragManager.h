#pragma once
// Reads the primary pointer every frame and carries one draggable troop at a time: picked by a
// press on it, moved while held, dropped at the release.
#include <cstdint>

#include "core/Interfaces.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Vector.h"

namespace game {

class DragManager : public platform::Component {
    PLATFORM_COMPONENT(DragManager)
public:
    platform::Ref<IDraggable> currentDraggable;
    std::uint32_t DraggableLayerMask = 0;
    bool isDragging = false;

protected:
    void OnUpdate() override;

private:
    platform::Vector2 PointerWorld() const;
    void TryStartDrag();
};

}  // namespace game
