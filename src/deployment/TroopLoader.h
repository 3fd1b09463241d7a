#pragma once
#include "core/Interfaces.h"
#include "platform/Component.h"

namespace game {

// Completed by the meat and troop card work.
class TroopLoader : public platform::Component, public ITroopLoader {
    PLATFORM_COMPONENT(TroopLoader)
public:
    float meatrate = 0;  // meat per second

    // Takes the persisted meat rate; the flag does not change the effect.
    void RefreshMeatRate(bool upgraded) override;
    void IncreaseMeat(int /*a_increasedValue*/) override {}
};

}  // namespace game
