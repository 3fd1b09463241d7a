#pragma once

namespace platform {

// Gives SQLite an allocator that keeps freed blocks for reuse, so a store written on every kill
// stops reaching the system heap once its statements have run once. Must run before SQLite's first
// use in the process; later calls, or one after SQLite started on its own, change nothing. Returns
// whether the recycling allocator is in use.
bool RecycleStoreMemory();

// What the recycling allocator holds for reuse, in bytes (0 when it is not in use).
long long StoreMemoryKept();

}  // namespace platform
