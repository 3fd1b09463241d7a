#include "platform/StoreMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// Blocks come in size classes four to an octave (at most 19% waste), 16 bytes to 64 KiB; larger
// requests, which SQLite makes only for big rows, go to the system heap as they are. Every block
// carries its class in a 16-byte header, which keeps the 8-byte alignment SQLite asks for.
constexpr int HeaderBytes = 16;
constexpr int LargestClassBytes = 64 * 1024;
constexpr int LargeClass = -1;

constexpr auto MakeClassSizes() {
    std::array<int, 49> sizes{};
    int n = 0;
    for (int octave = 16; octave < LargestClassBytes && n < 48; octave *= 2)
        for (int step = 0; step < 4 && n < 48; ++step) sizes[n++] = octave + step * octave / 4;
    sizes[n] = LargestClassBytes;
    return sizes;
}
constexpr auto ClassSizes = MakeClassSizes();
constexpr int ClassCount = static_cast<int>(ClassSizes.size());
static_assert(ClassSizes[ClassCount - 2] < LargestClassBytes);

struct Header {
    long long bytes;  // usable size of the block
    int sizeClass;
};
static_assert(sizeof(Header) <= HeaderBytes);

struct FreeBlock {
    FreeBlock* next;
};

std::mutex g_mutex;
FreeBlock* g_free[ClassCount] = {};
long long g_kept = 0;

int ClassOf(int bytes) {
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

Header* HeaderOf(void* p) {
    return reinterpret_cast<Header*>(static_cast<char*>(p) - HeaderBytes);
}

void* Allocate(int bytes) {
    if (bytes <= 0) bytes = 1;
    const int c = ClassOf(bytes);
    if (c != LargeClass) {
        std::lock_guard lock(g_mutex);
        if (FreeBlock* b = g_free[c]) {
            g_free[c] = b->next;
            g_kept -= ClassSizes[c];
            return b;
        }
    }
    const long long usable = c == LargeClass ? (bytes + 7LL) / 8 * 8 : ClassSizes[c];
    char* raw = static_cast<char*>(std::malloc(static_cast<std::size_t>(HeaderBytes + usable)));
    if (!raw) return nullptr;
    auto* h = reinterpret_cast<Header*>(raw);
    h->bytes = usable;
    h->sizeClass = c;
    return raw + HeaderBytes;
}

void Release(void* p) {
    if (!p) return;
    Header* h = HeaderOf(p);
    if (h->sizeClass == LargeClass) {
        std::free(h);
        return;
    }
    std::lock_guard lock(g_mutex);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_free[h->sizeClass];
    g_free[h->sizeClass] = b;
    g_kept += h->bytes;
}

int Size(void* p) {
    return p ? static_cast<int>(HeaderOf(p)->bytes) : 0;
}

void* Reallocate(void* p, int bytes) {
    if (!p) return Allocate(bytes);
    const int c = HeaderOf(p)->sizeClass;
    if (c == LargeClass ? bytes <= Size(p) : ClassOf(bytes) == c) return p;
    void* moved = Allocate(bytes);
    if (!moved) return nullptr;  // SQLite keeps the old block on failure
    std::memcpy(moved, p, static_cast<std::size_t>(std::min(Size(p), Size(moved))));
    Release(p);
    return moved;
}

int Roundup(int bytes) {
    const int c = ClassOf(bytes <= 0 ? 1 : bytes);
    if (c != LargeClass) return ClassSizes[c];
    const long long rounded = (bytes + 7LL) / 8 * 8;
    return rounded > INT_MAX ? 0 : static_cast<int>(rounded);  // 0 refuses the request
}

int Init(void*) {
    return SQLITE_OK;
}
void Shutdown(void*) {}

}  // namespace

bool RecycleStoreMemory() {
    static const bool inUse = [] {
        static const sqlite3_mem_methods methods{Allocate, Release, Reallocate, Size,
                                                 Roundup,  Init,    Shutdown,   nullptr};
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    }();
    return inUse;
}

long long StoreMemoryKept() {
    std::lock_guard lock(g_mutex);
    return g_kept;
}

}  // namespace platform
