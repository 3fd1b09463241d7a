#pragma once
// A lookup of unit definitions by id.
#include <memory>
#include <vector>

#include "core/Data.h"
#include "platform/Component.h"

namespace game {

class WeaponManager : public platform::Component {
    PLATFORM_COMPONENT(WeaponManager)
public:
    std::vector<std::shared_ptr<const ItemData>> allItems;

    // The first record with that id, or nullptr.
    const ItemData* GetItem(int a_itemID) const;
};

}  // namespace game
