/*
 * Scans the list in order, skipping empty entries; the list keeps ownership.
 */
#include "weapons/WeaponManager.h"

namespace game {

const ItemData* WeaponManager::GetItem(int a_itemID) const {
    for (const auto& item : allItems)
        if (item && item->itemID == a_itemID) return item.get();
    return nullptr;
}

}  // namespace game
