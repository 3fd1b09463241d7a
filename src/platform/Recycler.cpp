/*
 * Hands out memory blocks and keeps freed ones on per-size free lists for later requests. A
 * request is rounded up to a size class; allocation pops that class's list or falls back to
 * malloc, and freeing reads the class from the header in front of the block to push it back.
 * Blocks above the largest class go directly to malloc and free. One mutex guards the lists and
 * the count of kept bytes.
 */
#include "platform/Recycler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// Every block carries its class in a 16-byte header, which keeps malloc's 16-byte alignment.
constexpr std::size_t HeaderBytes = 16;
constexpr std::size_t LargestClassBytes = 64 * 1024;
constexpr int LargeClass = -1;

// Four even steps per doubling: 16, 20, 24, 28, 32, 40 and so on. The twelve doublings from 16
// fill 48 entries and the largest class takes the last.
constexpr auto MakeClassSizes() {
    std::array<std::size_t, 49> sizes{};
    int n = 0;
    for (std::size_t octave = 16; octave < LargestClassBytes && n < 48; octave *= 2)
        for (std::size_t step = 0; step < 4 && n < 48; ++step) sizes[n++] = octave + step * octave / 4;
    sizes[n] = LargestClassBytes;
    return sizes;
}
constexpr auto ClassSizes = MakeClassSizes();
constexpr int ClassCount = static_cast<int>(ClassSizes.size());
static_assert(ClassSizes[ClassCount - 2] < LargestClassBytes);

struct Header {
    std::size_t bytes;  // usable size of the block
    int sizeClass;
};
static_assert(sizeof(Header) <= HeaderBytes);

// The link lives in the free block's own first bytes, which even the 16-byte class has room for.
// The header before it stays intact, so a reused block needs no new one.
struct FreeBlock {
    FreeBlock* next;
};

std::mutex g_mutex;
FreeBlock* g_free[ClassCount] = {};
long long g_kept = 0;

// Binary search for the first class that holds the request: 33 bytes gets the 40-byte class.
int ClassOf(std::size_t bytes) {
    int lo = 0, hi = ClassCount;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (ClassSizes[mid] < bytes)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < ClassCount ? lo : LargeClass;
}

const Header* HeaderOf(const void* p) {
    return reinterpret_cast<const Header*>(static_cast<const char*>(p) - HeaderBytes);
}

std::size_t LargeSize(std::size_t bytes) {
    return (bytes + 15) / 16 * 16;
}

}  // namespace

void* RecycledAllocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    const int c = ClassOf(bytes);
    if (c != LargeClass) {
        // The lock covers only the list, so malloc runs outside it.
        std::lock_guard lock(g_mutex);
        if (FreeBlock* b = g_free[c]) {
            g_free[c] = b->next;
            g_kept -= static_cast<long long>(ClassSizes[c]);
            return b;
        }
    }
    // Keeps the rounding and the added header from wrapping around to a small allocation.
    if (c == LargeClass && bytes > static_cast<std::size_t>(-1) / 2) return nullptr;
    const std::size_t usable = c == LargeClass ? LargeSize(bytes) : ClassSizes[c];
    char* raw = static_cast<char*>(std::malloc(HeaderBytes + usable));
    if (!raw) return nullptr;
    auto* h = reinterpret_cast<Header*>(raw);
    h->bytes = usable;
    h->sizeClass = c;
    return raw + HeaderBytes;
}

void RecycledFree(void* block) {
    if (!block) return;
    const Header* h = HeaderOf(block);
    if (h->sizeClass == LargeClass) {
        std::free(static_cast<char*>(block) - HeaderBytes);
        return;
    }
    std::lock_guard lock(g_mutex);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = g_free[h->sizeClass];
    g_free[h->sizeClass] = b;
    g_kept += static_cast<long long>(h->bytes);
}

std::size_t RecycledSize(const void* block) {
    return block ? HeaderOf(block)->bytes : 0;
}

// Keeps the block if its class still fits the new size exactly, or if a large block is big enough.
// Going from 33 to 38 bytes stays in the 40-byte class; going down to 30 moves to the 32-byte one.
// On failure it returns null and the old block stays valid.
void* RecycledResize(void* block, std::size_t bytes) {
    if (!block) return RecycledAllocate(bytes);
    if (bytes == 0) bytes = 1;
    const Header* h = HeaderOf(block);
    if (h->sizeClass == LargeClass ? bytes <= h->bytes : ClassOf(bytes) == h->sizeClass) return block;
    void* moved = RecycledAllocate(bytes);
    if (!moved) return nullptr;
    // The smaller of the two usable sizes keeps the copy within both blocks, whether growing or
    // shrinking.
    std::memcpy(moved, block, std::min(h->bytes, RecycledSize(moved)));
    RecycledFree(block);
    return moved;
}

// Must agree with the usable size RecycledAllocate records: 100 gives 112.
std::size_t RecycledRoundup(std::size_t bytes) {
    const int c = ClassOf(bytes == 0 ? 1 : bytes);
    return c != LargeClass ? ClassSizes[c] : LargeSize(bytes);
}

long long RecycledBytesKept() {
    std::lock_guard lock(g_mutex);
    return g_kept;
}

}  // namespace platform
