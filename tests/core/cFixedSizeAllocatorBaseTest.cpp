// The fixed-size allocator: never-used slots first and in order, then freed
// slots last-freed first, null when full; elements are made and destroyed.
#include "core/cFixedSizeAllocatorBase.h"

#include <gtest/gtest.h>

namespace
{
// Counts its own live instances, apart from the pool's count, so the test can tell that New ran
// the constructor and Delete the destructor.
struct Counted
{
    static inline int s_live = 0;
    explicit Counted(int v) : value(v) { ++s_live; }
    ~Counted() { --s_live; }
    int value;
    double pad[3] = {};
};
} // namespace

TEST(cFixedSizeAllocatorBaseTest, HandsOutSlotsInOrderThenReusesFreedOnes)
{
    cFixedSizeAllocatorBase<Counted>::cSlot storage[3];
    cFixedSizeAllocatorBase<Counted> pool(storage, 3);
    Counted* a = pool.New(1);
    Counted* b = pool.New(2);
    Counted* c = pool.New(3);
    EXPECT_EQ(static_cast<void*>(a), static_cast<void*>(&storage[0]));
    EXPECT_EQ(static_cast<void*>(b), static_cast<void*>(&storage[1]));
    EXPECT_EQ(static_cast<void*>(c), static_cast<void*>(&storage[2]));
    EXPECT_EQ(b->value, 2);
    EXPECT_EQ(pool.New(4), nullptr) << "every slot is taken";
    EXPECT_EQ(pool.GetLiveCount(), 3);
    EXPECT_EQ(Counted::s_live, 3);

    // The order matters: a is freed before c, so New(5) gets c's slot and New(6) gets a's. Only b
    // stays live, and deleting null changes neither count.
    pool.Delete(a);
    pool.Delete(c);
    pool.Delete(nullptr);
    EXPECT_EQ(Counted::s_live, 1);
    EXPECT_EQ(pool.GetLiveCount(), 1);
    Counted* d = pool.New(5);
    Counted* e = pool.New(6);
    EXPECT_EQ(d, c) << "the last freed slot comes back first";
    EXPECT_EQ(e, a);
    EXPECT_EQ(d->value, 5);
    EXPECT_EQ(pool.New(7), nullptr);
    // d and e now stand in the slots of c and a, so these three pointers cover every live element
    // once; adding a or c would delete a slot twice.
    for (Counted* p : {b, d, e})
        pool.Delete(p);
    EXPECT_EQ(Counted::s_live, 0);
    EXPECT_EQ(pool.GetLiveCount(), 0);
}
