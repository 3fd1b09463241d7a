#pragma once
// The systems' registries: a list of pointers whose items each keep their own position in an int
// member, so that one leaves in constant time by taking the last item's place. Order is not kept;
// a position of -1 means "not listed".
#include <cstddef>
#include <type_traits>
#include <vector>

namespace platform {

// `slot` may be a member of a base of T (the items' Fresh state).
template <class T>
void SlotAdd(std::vector<T*>& list, T* item, std::type_identity_t<int T::*> slot) {
    item->*slot = static_cast<int>(list.size());
    list.push_back(item);
}

// An item that is not listed is left alone.
template <class T>
void SlotRemove(std::vector<T*>& list, T* item, std::type_identity_t<int T::*> slot) {
    const int at = item->*slot;
    if (at < 0) return;
    T* last = list.back();
    list[static_cast<std::size_t>(at)] = last;
    last->*slot = at;
    list.pop_back();
    item->*slot = -1;
}

}  // namespace platform
