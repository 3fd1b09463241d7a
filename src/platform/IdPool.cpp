/*
 * Hands out slot numbers from a free list, or by growing the table, and moves a slot's generation
 * on at release so that older handles stop matching.
 */
#include "platform/IdPool.h"

namespace platform {

IdPool::IdPool(std::size_t reserve) {
    _slots.reserve(reserve + 1);
    _free.reserve(reserve);
}

Handle IdPool::Acquire() {
    std::uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_slots.size());
        // A new slot starts free at generation 1 (word 2); the line below makes it 3.
        _slots.push_back(1u << 1);
    }
    _slots[index] |= 1u;
    ++_count;
    return {index, _slots[index] >> 1};
}

void IdPool::Release(std::uint32_t index) {
    if (index >= _slots.size() || (_slots[index] & 1u) == 0) return;
    // The next generation, free; 0 means "none", so the count wraps past it.
    std::uint32_t next = (_slots[index] >> 1) + 1;
    if (next >= (1u << 31)) next = 1;
    _slots[index] = next << 1;
    _free.push_back(index);
    --_count;
}

}  // namespace platform
