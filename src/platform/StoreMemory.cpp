/*
 * Routes SQLite's heap calls to the recycling allocator through a method table; requests of zero
 * or fewer bytes are raised to one, and sizes are kept within SQLite's int range.
 */
#include "platform/StoreMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

#include "platform/Recycler.h"

namespace platform {
namespace {

void* Allocate(int bytes) {
    return RecycledAllocate(bytes > 0 ? static_cast<std::size_t>(bytes) : 1);
}

void Release(void* p) {
    RecycledFree(p);
}

int Size(void* p) {
    return static_cast<int>(std::min<std::size_t>(RecycledSize(p), INT_MAX));
}

void* Reallocate(void* p, int bytes) {
    return RecycledResize(p, bytes > 0 ? static_cast<std::size_t>(bytes) : 1);
}

int Roundup(int bytes) {
    const std::size_t rounded = RecycledRoundup(bytes > 0 ? static_cast<std::size_t>(bytes) : 1);
    return rounded > INT_MAX ? 0 : static_cast<int>(rounded);  // 0 refuses the request
}

int Init(void*) {
    return SQLITE_OK;
}
void Shutdown(void*) {}

}  // namespace

bool RecycleStoreMemory() {
    // The static initialiser runs once per process, so the first outcome is final: if SQLite had
    // already started, sqlite3_config fails and every later call returns that same false.
    static const bool inUse = [] {
        static const sqlite3_mem_methods methods{Allocate, Release, Reallocate, Size,
                                                 Roundup,  Init,    Shutdown,   nullptr};
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    }();
    return inUse;
}

long long StoreMemoryKept() {
    return RecycledBytesKept();
}

}  // namespace platform
