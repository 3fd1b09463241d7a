#pragma once
// The behaviour classes a unit file may name as its template's "handler": one row per class. A
// new kind of unit that moves or fights in a new way is its CharacterHandler subclass and one row.
#include <span>
#include <string_view>

#include "platform/GameObject.h"

namespace game {

class CharacterHandler;

struct UnitBehaviour {
    std::string_view name;
    CharacterHandler* (*add)(platform::GameObject& unit);
};

std::span<const UnitBehaviour> UnitBehaviours();
// nullptr for a name no row has.
const UnitBehaviour* BehaviourNamed(std::string_view name);

}  // namespace game
