/*
 * Gives each cell a local position from its row and column, walking Grid row by row.
 */
#include "deployment/GridArranger.h"

#include "platform/Log.h"

namespace game {

void GridArranger::ArrangeGrid() {
    // Widened before multiplying, so large sizes cannot overflow int.
    const long long cells = static_cast<long long>(GridHeight) * GridWidth;
    if (static_cast<long long>(Grid.size()) < cells) {
        platform::Log::Error("Not enough elements in the Grid array to fill the grid pattern.");
        return;
    }
    std::size_t i = 0;
    for (int r = 0; r < GridHeight; ++r) {
        // An empty entry still uses up its place. With 3 columns, entry 4 is row 1, column 1.
        for (int c = 0; c < GridWidth; ++c, ++i) {
            if (platform::Transform* t = Grid[i].get())
                t->localPosition = platform::Vector3(DistanceBetweeEachGrid * static_cast<float>(c), Yoffset,
                                                     DistanceBetweeEachGrid * static_cast<float>(r));
        }
    }
}

}  // namespace game
