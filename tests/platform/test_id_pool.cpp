/*
 * Checks that the pool hands a freed slot index out again under a different generation, so a
 * handle kept from before the release no longer matches the slot's new holder.
 */
#include <gtest/gtest.h>

#include "platform/IdPool.h"

namespace {

using platform::Handle;
using platform::IdPool;

TEST(IdPool, ReusesFreedSlotsUnderANewGeneration) {
    IdPool ids;
    const Handle a = ids.Acquire();
    const Handle b = ids.Acquire();
    EXPECT_NE(a.index, 0u) << "slot 0 means none";
    EXPECT_NE(a.index, b.index);
    EXPECT_TRUE(ids.IsCurrent(a));

    ids.Release(a.index);
    ids.Release(a.index);  // twice is once: the slot must not be handed out twice
    EXPECT_FALSE(ids.IsCurrent(a));
    const Handle c = ids.Acquire();
    EXPECT_EQ(c.index, a.index);
    EXPECT_NE(c.generation, a.generation);
    EXPECT_FALSE(ids.IsCurrent(a)) << "the old pair stays stale";
    EXPECT_TRUE(ids.IsCurrent(c));
    // c already took the freed slot, so a second entry left by the double release would show up
    // here.
    EXPECT_NE(ids.Acquire().index, c.index);
    EXPECT_EQ(ids.Count(), 3);
    EXPECT_FALSE(ids.IsCurrent(Handle{})) << "none is never current";
}

}  // namespace
