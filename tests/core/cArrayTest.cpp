/*
 * Checks the storage rules of two growing arrays: cArray, whose blocks come from the memory pool
 * that holds the array object, and cVector, which takes an allocator class. The pool tests build a
 * Holder inside one of the fixture's two pools, resize or assign its arrays, then ask which pool
 * the blocks came from or compare the pool's used size before and after. The cVector tests follow
 * its capacity steps and grow it from references into its own storage.
 */
#include "core/cArray.h"

#include "core/cMemPool.h"
#include "core/cVector.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

struct alignas(16) Quad
{
    float v[4];
};

struct Holder
{
    cArray<int> ints;
    cArray<double> doubles;
    cArray<Quad> quads;
    cArray<cArray<uint16_t>> nested;
};

class ArrayTest : public ::testing::Test
{
protected:
    cDynamicMemPool poolA{"Array A", 1 << 16, 0};
    cDynamicMemPool poolB{"Array B", 1 << 16, 0};

    Holder* Make(cMemPool& pool)
    {
        // The arrays are told of no pool; constructing the holder inside one is what ties their
        // blocks to it.
        return new (&pool) Holder();
    }
    static void Destroy(Holder* holder)
    {
        // The destructor has to run first: it lets the arrays give back their blocks while the
        // holder's memory still exists.
        holder->~Holder();
        cMemPool::FreePtr(holder);
    }
};

TEST_F(ArrayTest, BlocksLiveInTheHoldersPoolWithTheCountBeforeTheData)
{
    ASSERT_NE(poolA.GetAllocator()->GetStart(), nullptr);
    const unsigned empty = poolA.GetAllocator()->GetUsedSize();
    Holder* h = Make(poolA);
    // Used size with the holder but no blocks yet; emptying the arrays must bring the pool back to
    // this figure.
    const unsigned base = poolA.GetAllocator()->GetUsedSize();
    EXPECT_EQ(h->ints.GetSize(), 0);
    EXPECT_EQ(h->ints.GetData(), nullptr);

    h->ints.SetSize(5, 9);
    h->doubles.SetSize(3, 1.5);
    h->quads.SetSize(2, Quad{{1, 2, 3, 4}});
    EXPECT_EQ(cMemPool::GetPoolFromPtr(h->ints.GetData()), &poolA);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(h->doubles.GetData()), &poolA);
    EXPECT_EQ(cArrayStorage::CountWord(h->ints.GetData()), 5u);
    EXPECT_EQ(cArrayStorage::CountWord(h->doubles.GetData()) & cArrayStorage::kCountMask, 3u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h->doubles.GetData()) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h->quads.GetData()) % 16, 0u);
    // The low 30 bits hold the count and the top two the padding words, so two quads give
    // 0xC0000002.
    EXPECT_EQ(cArrayStorage::CountWord(h->quads.GetData()) >> 30, 3u); // three words bring it to 16
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(h->ints[i], 9);
    EXPECT_EQ(h->quads[1].v[3], 4.0f);

    h->ints.SetSize(2);
    h->ints.SetSize(4, 7);
    EXPECT_EQ(h->ints.GetSize(), 4);
    EXPECT_EQ(h->ints[1], 9);
    EXPECT_EQ(h->ints[2], 7);

    // Every block goes back exactly.
    h->ints.SetSize(0);
    EXPECT_EQ(h->ints.GetData(), nullptr);
    h->doubles.RemoveAll();
    h->quads.RemoveAll();
    EXPECT_EQ(poolA.GetAllocator()->GetUsedSize(), base);
    Destroy(h);
    EXPECT_EQ(poolA.GetAllocator()->GetUsedSize(), empty);
}

TEST_F(ArrayTest, CopiesLandInTheDestinationPool)
{
    Holder* a = Make(poolA);
    Holder* b = Make(poolB);
    a->ints.SetSize(3, 4);
    a->nested.SetSize(2);
    a->nested[0].SetSize(3, 11);
    a->nested[1].SetSize(1, 12);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(a->nested[0].GetData()), &poolA);

    b->ints = a->ints;
    b->nested = a->nested;
    EXPECT_EQ(cMemPool::GetPoolFromPtr(b->ints.GetData()), &poolB);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(b->nested.GetData()), &poolB);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(b->nested[0].GetData()), &poolB);
    EXPECT_EQ(b->nested[0][2], 11);
    EXPECT_EQ(b->nested[1][0], 12);

    // Same count: copied in place. Growing the outer array moves the inner
    // blocks along without copying them.
    const uint16_t* inner = a->nested[0].GetData();
    a->ints[0] = 99;
    b->ints = a->ints;
    EXPECT_EQ(b->ints[0], 99);
    a->nested.SetSize(3);
    EXPECT_EQ(a->nested[0].GetData(), inner);
    EXPECT_EQ(a->nested[2].GetSize(), 0);

    Destroy(a);
    Destroy(b);
}

TEST_F(ArrayTest, ExhaustedPoolLeavesTheArrayUnchanged)
{
    Holder* h = Make(poolA);
    h->ints.SetSize(4, 1);
    const int* before = h->ints.GetData();
    h->ints.SetSize(1 << 20, 2); // far more than the pool holds
    EXPECT_EQ(h->ints.GetData(), before);
    EXPECT_EQ(h->ints.GetSize(), 4);
    // 2^30 is one more than 30 bits can count, and at four bytes each the size would wrap to 0 in
    // 32 bits.
    h->ints.SetSize(0x40000000, 2); // more than the count word holds
    EXPECT_EQ(h->ints.GetSize(), 4);
    Destroy(h);
}

// When the vector grows, the size needed is rounded up to a multiple of four, r, and the capacity
// becomes r + r / 2: size 1 gives 4 + 2 = 6, size 7 gives 8 + 4 = 12.
TEST(cVector, GrowsByHalfAgainAboveMultiplesOfFour)
{
    cVector<int> v;
    EXPECT_EQ(v.GetSize(), 0);
    EXPECT_EQ(v.GetCapacity(), 0);
    // Size 13 needs r = 16, so the third capacity is 24.
    const int expected[] = {6, 6, 6, 6, 6, 6, 12, 12, 12, 12, 12, 12, 24};
    for (int i = 0; i < 13; ++i)
    {
        ASSERT_TRUE(v.Append(i * 10));
        EXPECT_EQ(v.GetCapacity(), expected[i]) << i;
    }
    EXPECT_EQ(v.GetSize(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(*v[i], i * 10);
    v.SetSize(20, -1);
    EXPECT_EQ(*v[19], -1);
    v.Clear();
    EXPECT_EQ(v.GetSize(), 0);
    EXPECT_EQ(v.GetCapacity(), 0);
}

// Storage that is scribbled over when it is freed, so that a read of freed
// storage shows in every build.
struct ScribblingAllocator
{
    // Keeps the byte count in front of the data for Free. Two size_t are skipped, 16 bytes where
    // size_t has 8, so the data keeps malloc's alignment.
    static void* Alloc(size_t bytes, size_t)
    {
        auto* p = static_cast<size_t*>(std::malloc(bytes + 16));
        *p = bytes;
        return p + 2;
    }
    static void Free(void* data)
    {
        if (!data)
            return;
        size_t* p = static_cast<size_t*>(data) - 2;
        std::memset(data, 0xDD, *p);
        std::free(p);
    }
};

struct Name
{
    char text[24];
};

TEST(cVector, AppendingAndFillingFromItsOwnElementsWhileGrowing)
{
    cVector<Name, ScribblingAllocator> v;
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(v.Append(Name{"first"}));
    ASSERT_EQ(v.GetCapacity(), 6);
    ASSERT_TRUE(v.Append(*v[0])); // the storage grows under the element
    EXPECT_STREQ(v[6]->text, "first");
    // Size 40 exceeds the capacity of 12, so the fill value too lies in storage that is replaced
    // during the call.
    ASSERT_TRUE(v.SetSize(40, *v[1]));
    EXPECT_STREQ(v[39]->text, "first");
}

TEST_F(ArrayTest, FillingFromItsOwnElementWhileGrowing)
{
    Holder* h = Make(poolA);
    h->nested.SetSize(1, cArray<uint16_t>());
    h->nested[0].SetSize(3, 7);
    // The fill value is an element of the outer block being replaced, so it must stay readable
    // until the new slots are filled.
    h->nested.SetSize(3, h->nested[0]);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(h->nested[i].GetSize(), 3) << i;
        EXPECT_EQ(h->nested[i][2], 7) << i;
    }
    Destroy(h);
}

} // namespace
