#pragma once
// Lays the grid's cells out in rows and columns under its object, every frame. Rows advance along
// the local depth axis: the object's orientation turns them up the field.
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"

namespace game {

class GridArranger : public platform::Component {
    PLATFORM_COMPONENT(GridArranger)
public:
    std::vector<platform::Ref<platform::Transform>> Grid;  // row by row
    float DistanceBetweeEachGrid = 1;
    int GridHeight = 0;  // rows
    int GridWidth = 0;   // columns
    float Yoffset = 0;

    // Logs one error line and moves nothing when Grid is shorter than rows x columns.
    void ArrangeGrid();

protected:
    void OnUpdate() override { ArrangeGrid(); }
};

}  // namespace game
