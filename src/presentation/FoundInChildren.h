#pragma once
// A unit's parts of one kind, gathered into one reused list: a unit's first start would otherwise
// grow a list of its own, piece by piece. The list is overwritten by the next call for that kind.
#include <vector>

#include "platform/GameObject.h"

namespace game {

template <class T>
const std::vector<T*>& FoundInChildren(const platform::GameObject& object) {
    static std::vector<T*> found;
    found.clear();
    object.GetComponentsInChildren(found, true);
    return found;
}

}  // namespace game
