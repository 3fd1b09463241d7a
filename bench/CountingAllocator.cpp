/*
 * Counts heap allocations by taking over the allocation entry points and sending each call through
 * Count() before the real allocator does the work. On glibc without AddressSanitizer the malloc
 * family itself is replaced, otherwise only C++ new and delete. Count() adds to one process-wide
 * atomic total and, while tracing is on, also stores the caller's stack in fixed arrays, which
 * TraceAllocations(false) prints. Callers read Allocations() before and after a stretch of code
 * and subtract.
 */
#include "CountingAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define CD_BENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CD_BENCH_SANITIZED 1
#endif
#endif

#if defined(__GLIBC__)
#include <execinfo.h>
#include <unistd.h>
#endif

namespace {
std::atomic<std::uint64_t> g_allocations{0};

// Stacks of traced allocations, in fixed storage: tracing must not allocate.
constexpr int TraceDepth = 12, TraceCapacity = 4000;
void* g_stacks[TraceCapacity][TraceDepth];
int g_depths[TraceCapacity];
std::atomic<int> g_traced{0};
std::atomic<bool> g_tracing{false};
// Keeps backtrace from being traced itself: if it allocates, the nested Count() on this thread
// still adds to the total but returns before taking a slot.
thread_local bool t_inTrace = false;

void Count() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
#if defined(__GLIBC__)
    if (!g_tracing.load(std::memory_order_relaxed) || t_inTrace) return;
    // The atomic increment gives each thread a slot of its own. Past the capacity the number keeps
    // rising but nothing is stored.
    const int i = g_traced.fetch_add(1);
    if (i >= TraceCapacity) return;
    t_inTrace = true;
    g_depths[i] = backtrace(g_stacks[i], TraceDepth);
    t_inTrace = false;
#endif
}
}  // namespace

namespace bench {
void TraceAllocations(bool on) {
#if defined(__GLIBC__)
    if (on) {
        void* warm[2];
        backtrace(warm, 2);  // loads what backtrace needs before tracing starts
        g_traced = 0;
        g_tracing = true;
        return;
    }
    g_tracing = false;
    // The counter can run past the arrays: after 5000 traced allocations it reads 5000, and 4000
    // stacks are printed.
    const int n = std::min(g_traced.load(), TraceCapacity);
    for (int i = 0; i < n; ++i) {
        (void)!write(2, "--- allocation\n", 15);
        // Writes straight to the descriptor, where backtrace_symbols would call malloc for its
        // result.
        backtrace_symbols_fd(g_stacks[i], g_depths[i], 2);
    }
#else
    (void)on;
#endif
}
}  // namespace bench

#if defined(__GLIBC__) && !defined(CD_BENCH_SANITIZED)
// glibc lets a program replace malloc; these forward to glibc's own after counting.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
    Count();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    Count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    Count();
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t n) {
    Count();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
    Count();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    Count();
    void* p = __libc_memalign(alignment, n);
    // posix_memalign reports failure by its return value, and *out is left as it was.
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

namespace bench {
bool CountsMalloc() {
    return true;
}
}  // namespace bench

#else
// Only C++ allocations: enough to see the game's own.
void* operator new(std::size_t n) {
    Count();
    // new must return a distinct non-null pointer even for zero bytes, while malloc(0) may return
    // null, which would be taken here for a failure.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    Count();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace bench {
bool CountsMalloc() {
    return false;
}
}  // namespace bench
#endif

namespace bench {
std::uint64_t Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}
}  // namespace bench
