#include "platform/IdPool.h"

namespace platform {

IdPool::IdPool(std::size_t reserve) {
    _generations.reserve(reserve + 1);
    _inUse.reserve(reserve + 1);
    _free.reserve(reserve);
}

Handle IdPool::Acquire() {
    std::uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_generations.size());
        _generations.push_back(1);
        _inUse.push_back(false);
    }
    _inUse[index] = true;
    ++_count;
    return {index, _generations[index]};
}

void IdPool::Release(std::uint32_t index) {
    if (index >= _generations.size() || !_inUse[index]) return;
    _inUse[index] = false;
    // 0 means "none", so the count wraps past it.
    if (++_generations[index] == 0) _generations[index] = 1;
    _free.push_back(index);
    --_count;
}

}  // namespace platform
