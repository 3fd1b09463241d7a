#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#include "platform/Recycler.h"
#include "platform/Routine.h"
#include "platform/StoreMemory.h"

using namespace platform;

namespace {
// Before any test opens a database, so the whole suite's stores run on the recycling allocator.
const bool g_recycling = RecycleStoreMemory();
}  // namespace

TEST(StoreMemory, FreedBlocksAreReusedAndReallocationKeepsTheBytes) {
    ASSERT_TRUE(g_recycling);
    EXPECT_TRUE(RecycleStoreMemory());  // a second call changes nothing

    void* a = sqlite3_malloc(100);
    ASSERT_NE(a, nullptr);
    const sqlite3_uint64 size = sqlite3_msize(a);
    EXPECT_GE(size, 100u);
    EXPECT_LT(size, 125u);  // classes sit at most a quarter apart
    const long long before = StoreMemoryKept();
    sqlite3_free(a);
    EXPECT_EQ(StoreMemoryKept(), before + static_cast<long long>(size));
    void* b = sqlite3_malloc(100);
    EXPECT_EQ(b, a);  // the same block back, not a new one from the heap
    EXPECT_EQ(StoreMemoryKept(), before);

    // Growing across classes and past the largest keeps what the block held.
    std::memset(b, 0x5a, 100);
    for (int bytes : {101, 5000, 70000, 300000, 90}) {
        b = sqlite3_realloc(b, bytes);
        ASSERT_NE(b, nullptr) << bytes;
        ASSERT_GE(sqlite3_msize(b), static_cast<sqlite3_uint64>(bytes));
        const auto* bytesHeld = static_cast<const unsigned char*>(b);
        for (int i = 0; i < 90; ++i) ASSERT_EQ(bytesHeld[i], 0x5a) << "after growing to " << bytes;
    }
    void* same = sqlite3_realloc(b, 91);  // within the block's class: no move
    EXPECT_EQ(same, b);
    sqlite3_free(same);

    // Blocks past the largest class go back to the system and are not kept.
    const long long kept = StoreMemoryKept();
    sqlite3_free(sqlite3_malloc(200000));
    EXPECT_EQ(StoreMemoryKept(), kept);
}

namespace {
platform::Routine ShortWait(int* steps) {
    ++*steps;
    co_await platform::NextFrame();
    ++*steps;
}
}  // namespace

TEST(Recycler, ARoutineFrameGoesBackForTheNextRoutine) {
    int steps = 0;
    auto first = ShortWait(&steps).Release();
    const void* frame = first.address();
    const long long before = RecycledBytesKept();
    first.destroy();
    const long long kept = RecycledBytesKept();
    EXPECT_GT(kept, before) << "the finished routine's frame is held";
    auto again = ShortWait(&steps).Release();
    EXPECT_EQ(again.address(), frame) << "the next routine of that size reuses it";
    EXPECT_EQ(RecycledBytesKept(), before);
    again.destroy();
}
