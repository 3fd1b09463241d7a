#pragma once
#include <cstddef>
#include <new>

namespace platform {

// Heap blocks kept for reuse by size class (four to an octave, 16 bytes to 64 KiB), so memory that
// is freed and asked for again every few frames (the store's statements, short timed routines,
// listener lists a crowd made grow) stops reaching the system heap once it has been used once.
// Larger blocks come from and go back to the system as they are. Blocks are aligned as malloc's
// are; safe from any thread.
void* RecycledAllocate(std::size_t bytes);    // nullptr when the system has no memory
void RecycledFree(void* block);               // nullptr does nothing
std::size_t RecycledSize(const void* block);  // usable bytes, at least those asked for
// The block itself while `bytes` still fits its size class (or, past the classes, the block), else
// a new block holding its bytes; nullptr, leaving the block as it was, when there is no memory.
void* RecycledResize(void* block, std::size_t bytes);
std::size_t RecycledRoundup(std::size_t bytes);  // what a request of `bytes` would get

// What is held for reuse, in bytes.
long long RecycledBytesKept();

// For containers whose storage comes and goes with the units that hold them.
template <class T>
struct RecycledAllocator {
    static_assert(alignof(T) <= 16, "recycled blocks are aligned as malloc's are");
    using value_type = T;
    RecycledAllocator() = default;
    template <class U>
    RecycledAllocator(const RecycledAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_array_new_length();
        if (void* p = RecycledAllocate(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { RecycledFree(p); }
    template <class U>
    bool operator==(const RecycledAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace platform
