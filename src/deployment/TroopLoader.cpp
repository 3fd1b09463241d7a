#include "deployment/TroopLoader.h"

#include "core/GameManager.h"

namespace game {

void TroopLoader::RefreshMeatRate(bool /*upgraded*/) {
    if (GameManager* gm = GameManager::Instance()) meatrate = gm->MeatRate();
}

}  // namespace game
