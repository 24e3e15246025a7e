/*
 * Checks an expanded heap built over a plain byte buffer. One test allocates until the heap
 * answers null, then frees in two interleaved passes and compares the largest allocatable size
 * with the free size at the start. The other passes foreign pointers, a tiny range and an
 * oversized request, none of which may succeed or change the free total.
 */
#include "sdk/os/MEMHeap.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct HeapOverBuffer
{
    explicit HeapOverBuffer(size_t size) : memory(size), heap(MEMCreateExpHeapEx(memory.data(), size, 0)) {}
    ~HeapOverBuffer() { MEMDestroyExpHeap(heap); }
    // Declared before heap so the bytes exist when the heap is created in them; the destructor
    // body destroys the heap before this vector releases them.
    std::vector<unsigned char> memory;
    MEMHeapHandle heap;
};
} // namespace

TEST(MEMHeap, ExhaustedHeapAnswersNullAndRecoversAfterFrees)
{
    HeapOverBuffer h(64 * 1024);
    ASSERT_NE(h.heap, nullptr);
    const size_t freeAtStart = MEMGetTotalFreeSizeForExpHeap(h.heap);

    std::vector<void*> blocks;
    for (;;)
    {
        void* p = MEMAllocFromExpHeapEx(h.heap, 1000, 32);
        if (!p)
            break;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
        EXPECT_TRUE(MEMIsInExpHeap(h.heap, p));
        blocks.push_back(p);
    }
    ASSERT_GT(blocks.size(), 40u);
    EXPECT_EQ(MEMAllocFromExpHeapEx(h.heap, 1000, 16), nullptr);
    EXPECT_EQ(MEMAllocFromExpHeapEx(h.heap, 0, 16), nullptr);

    // Free every other block, then the rest, in reverse: the heap merges back into one range.
    for (size_t i = 0; i < blocks.size(); i += 2)
        MEMFreeToExpHeap(h.heap, blocks[i]);
    EXPECT_NE(MEMAllocFromExpHeapEx(h.heap, 900, 16), nullptr);
    for (size_t i = blocks.size(); i-- > 0;)
        if (i % 2 == 1)
            MEMFreeToExpHeap(h.heap, blocks[i]);
    // The one block still out is the 900-byte one.
    EXPECT_LT(MEMGetTotalFreeSizeForExpHeap(h.heap), freeAtStart);
    // The 4096 bytes leave room for the 900-byte block and its overhead; unmerged holes of about
    // 1000 bytes each would fall far short.
    EXPECT_GT(MEMGetAllocatableSizeForExpHeap(h.heap), freeAtStart - 4096);
}

TEST(MEMHeap, IgnoresPointersOutsideItsRangeAndTooSmallRanges)
{
    HeapOverBuffer h(4096);
    int outside = 0;
    const size_t before = MEMGetTotalFreeSizeForExpHeap(h.heap);
    MEMFreeToExpHeap(h.heap, &outside);
    MEMFreeToExpHeap(h.heap, nullptr);
    EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(h.heap), before);

    unsigned char tiny[64];
    EXPECT_EQ(MEMCreateExpHeapEx(tiny, sizeof(tiny), 0), nullptr);
    EXPECT_EQ(MEMAllocFromExpHeapEx(h.heap, 8192, 16), nullptr);
}
