#pragma once
#include "platform/Event.h"

namespace game {

class CharacterHandler;

// A unit's death event; listeners are added and removed by value.
using CharacterEvent = platform::Event<CharacterHandler*>;

}  // namespace game
