#pragma once
// Slot numbers handed out and taken back, each with a generation that moves on when the slot is
// freed, so a (slot, generation) pair names one use of a slot and a stale pair can be told apart.
// Freed slots are reused most recent first. Slot 0 is never handed out: it means "none".
#include <cstdint>
#include <vector>

namespace platform {

struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 = none
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return generation != 0; }
};

class IdPool {
public:
    IdPool() = default;
    explicit IdPool(std::size_t reserve);

    Handle Acquire();
    // Releasing a slot that is not in use does nothing.
    void Release(std::uint32_t index);
    // Whether `h` still names the current use of its slot.
    bool IsCurrent(Handle h) const {
        return h.index < _slots.size() && _slots[h.index] == InUse(h.generation);
    }
    // One past the highest slot ever handed out: tables indexed by slot need this many entries.
    std::uint32_t Capacity() const { return static_cast<std::uint32_t>(_slots.size()); }
    int Count() const { return _count; }

private:
    // Per slot, in one word so that a check reads one place: the generation of its current use, or
    // of its next one while it is free, shifted up one bit, and the low bit set while in use.
    // Generations therefore run to 2^31 - 1 before they wrap.
    static std::uint32_t InUse(std::uint32_t generation) { return generation << 1 | 1u; }
    std::vector<std::uint32_t> _slots{1u << 1};
    std::vector<std::uint32_t> _free;
    int _count = 0;
};

}  // namespace platform
