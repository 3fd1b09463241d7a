#pragma once
// On the cannon's animated object: every throw event of its animation puts one troop on the field.
#include <string_view>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"

namespace game {

class CannonAnimEvents : public platform::Component {
    PLATFORM_COMPONENT(CannonAnimEvents)
public:
    platform::Ref<platform::Transform> SpawnPoint;
    // Troops this cannon has put on the field.
    int thrownCount = 0;

    void ThrowCharacter();
    // Every throw of every cannon since start-up (or the last reset): the run summary reads it.
    static int TotalThrown() { return _totalThrown; }
    static void ResetTotalThrown() { _totalThrown = 0; }

    bool CallMethod(std::string_view name) override;

private:
    static inline int _totalThrown = 0;
};

}  // namespace game
