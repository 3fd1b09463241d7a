#pragma once
#include <vector>

#include "core/Data.h"
#include "platform/Component.h"

namespace game {

// The level's troop deck, in the order the card bar cycles through it.
class TroopsDataHandler : public platform::Component {
    PLATFORM_COMPONENT(TroopsDataHandler)
public:
    std::vector<TroopData> allTroopsData;
};

}  // namespace game
