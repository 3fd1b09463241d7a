#include "deployment/GridContainer.h"

#include "core/GameManager.h"

namespace game {

void GridContainer::RefreshGrids(bool /*upgraded*/) {
    if (GameManager* gm = GameManager::Instance()) LastGridIndex = gm->GridIndex();
}

}  // namespace game
