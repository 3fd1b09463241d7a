/*
 * A fixed table pairs each behaviour name with a function that adds that component to a unit.
 */
#include "units/UnitBehaviours.h"

#include "units/HealerHandler.h"
#include "units/HeavyHandler.h"
#include "units/MeleeHandler.h"
#include "units/ShooterHandler.h"

namespace game {

namespace {

// Gives every class a function of one signature, so the rows can hold plain pointers.
template <class T>
CharacterHandler* Add(platform::GameObject& unit) {
    return unit.AddComponent<T>();
}

constexpr UnitBehaviour Rows[] = {
    {"MeleeHandler", &Add<MeleeHandler>},
    {"ShooterHandler", &Add<ShooterHandler>},
    {"HeavyHandler", &Add<HeavyHandler>},
    {"HealerHandler", &Add<HealerHandler>},
};

}  // namespace

std::span<const UnitBehaviour> UnitBehaviours() {
    return Rows;
}

const UnitBehaviour* BehaviourNamed(std::string_view name) {
    // By reference, so the returned address is the static row's and stays valid.
    for (const UnitBehaviour& b : Rows)
        if (b.name == name) return &b;
    return nullptr;
}

}  // namespace game
