#pragma once
// Counts heap allocations in this process: linked into a benchmark (never into the game), it stands
// in for malloc and its relatives on glibc, so C++ new, SDL, SQLite and Box2D are all counted. Other
// C libraries, and sanitiser builds, count C++ new only.
#include <cstdint>

namespace bench {

// Allocations since the process started, from every thread.
std::uint64_t Allocations();
// True when C allocations (malloc, calloc, realloc, aligned) are counted too, not only C++ new.
bool CountsMalloc();
// While on, the call stacks of the first allocations are kept (glibc only); Off prints them to
// stderr, one block per allocation, for finding where a steady frame still allocates.
void TraceAllocations(bool on);

}  // namespace bench
