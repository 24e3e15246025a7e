// The allocator of memory it never touches: first fit with splits, exact
// fits, merging on free, alignment padding, and running out of records.
#include "core/cRemoteAllocatorT.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// The managed range is never written, so any address will do.
void* Base(uintptr_t offset = 0)
{
    return reinterpret_cast<void*>(uintptr_t{0x10000000} + offset);
}

uintptr_t Offset(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) - uintptr_t{0x10000000};
}

TEST(RemoteAllocatorTest, FirstFitSplitsAndFreesMerge)
{
    cRemoteAllocatorT<8> a;
    ASSERT_TRUE(a.Init("VRAM", Base(), 1000, 32));
    EXPECT_STREQ(a.GetName(), "VRAM");
    EXPECT_EQ(a.GetSize(), 1024u) << "rounded up to the alignment";
    EXPECT_EQ(a.GetBlockCount(), 1);

    auto* x = a.Malloc(256);
    auto* y = a.Malloc(256);
    auto* z = a.Malloc(256);
    ASSERT_TRUE(x && y && z);
    EXPECT_EQ(Offset(a.GetAddress(x)), 0u);
    EXPECT_EQ(Offset(a.GetAddress(y)), 256u);
    EXPECT_EQ(Offset(a.GetAddress(z)), 512u);
    EXPECT_EQ(a.GetUsedSize(), 768u);
    EXPECT_EQ(a.GetBlockCount(), 4);
    EXPECT_EQ(a.GetHead(), x) << "a split block goes before the free one";

    EXPECT_EQ(a.Malloc(512), nullptr) << "only 256 left";
    auto* rest = a.Malloc(256); // exactly the free block
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(Offset(a.GetAddress(rest)), 768u);
    EXPECT_EQ(a.GetBlockCount(), 4);

    // Freeing the middle, then its neighbours, merges into one block.
    a.Free(y);
    EXPECT_EQ(a.GetUsedSize(), 768u);
    EXPECT_EQ(a.GetBlockCount(), 4);
    a.Free(x); // merges with the free block above
    EXPECT_EQ(a.GetBlockCount(), 3);
    a.Free(rest);
    a.Free(z); // merges below and above
    EXPECT_EQ(a.GetBlockCount(), 1);
    EXPECT_EQ(a.GetUsedSize(), 0u);
    EXPECT_EQ(a.GetHead()->GetSize(), 1024u);
    EXPECT_TRUE(a.GetHead()->IsFree());

    // The whole range again.
    auto* all = a.Malloc(1024);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(a.GetAddress(all), Base());
    a.Free(all);
    a.Free(all); // twice: ignored
    a.Free(nullptr);
    EXPECT_EQ(a.GetUsedSize(), 0u);
}

TEST(RemoteAllocatorTest, AlignmentPaddingIsNotCountedAsHandedOut)
{
    cRemoteAllocatorT<8> a;
    ASSERT_TRUE(a.Init("pad", Base(8), 4096, 8));
    auto* small = a.Malloc(24, 8);
    auto* aligned = a.Malloc(100, 256); // needs padding up to 256
    ASSERT_TRUE(small && aligned);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.GetAddress(aligned)) % 256, 0u);
    EXPECT_EQ(a.GetUsedSize(), 124u);
    a.Free(aligned);
    EXPECT_EQ(a.GetUsedSize(), 24u);
    a.Free(small);
    EXPECT_EQ(a.GetUsedSize(), 0u);
    EXPECT_EQ(a.GetBlockCount(), 1);
}

TEST(RemoteAllocatorTest, RefusesWhatItCannotRecord)
{
    cRemoteAllocatorT<4> a;
    ASSERT_TRUE(a.Init("few", Base(), 4096));
    std::vector<cRemoteAllocatorT<4>::cTag*> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.push_back(a.Malloc(32));
    ASSERT_EQ(a.GetBlockCount(), 4);
    EXPECT_EQ(a.Malloc(32), nullptr) << "no record left to split with";
    EXPECT_NE(a.Malloc(4096 - 96), nullptr) << "an exact fit needs no new record";

    EXPECT_EQ(a.Malloc(0), nullptr);
    EXPECT_EQ(a.Malloc(0x80000000u), nullptr);
    cRemoteAllocatorT<4> other;
    other.Free(blocks[0]); // not its record: ignored

    cRemoteAllocatorT<4> bad;
    EXPECT_FALSE(bad.Init("bad", nullptr, 64));
    EXPECT_FALSE(bad.Init("bad", Base(), 0));
    EXPECT_FALSE(bad.Init("bad", Base(), 64, 24));
    EXPECT_EQ(bad.Malloc(32), nullptr);
}
} // namespace
