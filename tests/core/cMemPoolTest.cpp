#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"

#include "core/cHostMargin.h"
#include "core/cPlatformMalloc.h"
#include "core/cPoison.h"
#include "tests/support/TestHeap.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr uintptr_t W = sizeof(uintptr_t);

uintptr_t Round(uintptr_t v, uintptr_t a)
{
    return (v + a - 1) & ~(a - 1);
}
} // namespace

TEST(cDynamicMemAllocator, SizeClassesOfPiecesAndRequests)
{
    struct Case
    {
        uintptr_t bytes;
        int pieceBin;
        int requestBin;
    };
    const Case cases[] = {
        {8, 0, 0},        {16, 1, 1},       {256, 31, 31},    {264, 31, 32},   {384, 32, 32},
        {4352, 63, 63},   {4360, 63, 64},   {12544, 79, 79},  {12552, 79, 80}, {45312, 95, 95},
        {45320, 95, 95},  {1u << 20, 95, 95},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(cDynamicMemAllocator::PieceBin(c.bytes), c.pieceBin) << c.bytes;
        EXPECT_EQ(cDynamicMemAllocator::RequestBin(c.bytes), c.requestBin) << c.bytes;
    }
    // Every piece in a request's starting bin is large enough (except in bin 95).
    for (uintptr_t a = 16; a <= 45312; a += 16)
    {
        const int bin = cDynamicMemAllocator::RequestBin(a);
        for (uintptr_t s = 16; s < a; s += 8)
            ASSERT_NE(cDynamicMemAllocator::PieceBin(s), bin) << "request " << a << " piece " << s;
    }
}

TEST(cMemAllocator, PoolSizesFollowRoundingAndSizeFactor)
{
    struct Case
    {
        bool dynamic;
        unsigned requested;
        unsigned allocated;
    };
    const Case cases[] = {
        {true, 0x100000, 1100992}, {false, 0x4000, 16384}, {false, 1000, 768}, {true, 1000, 800}, {true, 255, 0},
    };
    for (const Case& c : cases)
    {
        if (c.dynamic)
        {
            cDynamicMemPool pool("sized", c.requested, 0);
            EXPECT_EQ(pool.GetAllocator()->GetAllocatedSize(), c.allocated) << c.requested;
            EXPECT_EQ(pool.GetAllocator()->GetSize(), c.requested & ~255u);
        }
        else
        {
            cStaticMemPool pool("sized", c.requested, 0);
            EXPECT_EQ(pool.GetAllocator()->GetAllocatedSize(), c.allocated) << c.requested;
        }
    }
}

TEST(cDynamicMemAllocator, RandomAllocAndFreeKeepsUsedBytesExactAndEndsAsOneFreePiece)
{
    TestHeap h(256 * 1024);
    cDynamicMemAllocator& heap = h.heap();
    uintptr_t largest = 0;
    ASSERT_EQ(heap.CountFreePieces(&largest), 1u);
    const uintptr_t whole = largest;
    EXPECT_EQ(whole, 256 * 1024 - 2 * W);

    struct Live
    {
        unsigned char* p;
        unsigned size;
        unsigned char fill;
    };
    std::vector<Live> live;
    std::mt19937 rng(12345);
    const int alignments[] = {0, 4, 8, 16, 32, 64};
    const unsigned sizes[] = {1, 7, 24, 100, 250, 300, 1000, 5000, 20000};
    unsigned expectedUsed = 0;
    int failures = 0;
    for (int step = 0; step < 20000; ++step)
    {
        const bool alloc = live.empty() || rng() % 100 < 55;
        if (alloc)
        {
            const unsigned size = sizes[rng() % 9] + rng() % 64;
            const int align = alignments[rng() % 6];
            auto* p = static_cast<unsigned char*>(heap.Malloc(size, align, nullptr, 0));
            if (!p)
            {
                ++failures;
                continue;
            }
            const uintptr_t want = align <= 8 ? 8 : align;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % want, 0u);
            ASSERT_EQ(h.pool.GetPoolFromPtr(p), &h.pool);
            const uintptr_t piece = cDynamicMemAllocator::GetPieceSize(p);
            const uintptr_t a = Round(Round(size, W) + want - W, 2 * W);
            ASSERT_GE(piece, a);
            ASSERT_LT(piece, a + 3 * W); // larger pieces are split
            expectedUsed += static_cast<unsigned>(piece + W);
            const auto fill = static_cast<unsigned char>(rng());
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        }
        else
        {
            const size_t i = rng() % live.size();
            const Live l = live[i];
            for (unsigned k = 0; k < l.size; ++k)
                ASSERT_EQ(l.p[k], l.fill) << "allocation overwritten";
            expectedUsed -= static_cast<unsigned>(cDynamicMemAllocator::GetPieceSize(l.p) + W);
            heap.Free(l.p);
            live[i] = live.back();
            live.pop_back();
        }
        ASSERT_EQ(heap.GetUsedSize(), expectedUsed) << "step " << step;
    }
    EXPECT_GT(failures, 0) << "the run should reach exhaustion";
    for (const Live& l : live)
        heap.Free(l.p);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_EQ(heap.CountFreePieces(&largest), 1u);
    EXPECT_EQ(largest, whole);
}

TEST(cDynamicMemAllocator, SplitsMergesAndFailsAsPiecesDictate)
{
    TestHeap h(64 * 1024);
    cDynamicMemAllocator& heap = h.heap();
    EXPECT_EQ(heap.Malloc(0, 0, nullptr, 0), nullptr);

    // A one-byte request takes the smallest piece: two words of data.
    void* one = heap.Malloc(1, 0, nullptr, 0);
    EXPECT_EQ(cDynamicMemAllocator::GetPieceSize(one), 2 * W);
    EXPECT_EQ(heap.GetUsedSize(), 3 * W);

    // Neighbours freed in either order merge back.
    for (int order = 0; order < 2; ++order)
    {
        void* a = heap.Malloc(100, 0, nullptr, 0);
        void* b = heap.Malloc(100, 0, nullptr, 0);
        void* fence = heap.Malloc(100, 0, nullptr, 0);
        heap.Free(order ? b : a);
        heap.Free(order ? a : b);
        uintptr_t largest = 0;
        EXPECT_EQ(heap.CountFreePieces(&largest), 2u); // the merged pair and the rest of the memory
        void* both = heap.Malloc(2 * 112, 0, nullptr, 0);
        EXPECT_EQ(both, a);
        heap.Free(both);
        heap.Free(fence);
    }
    heap.Free(one);

    // A request above the largest size class while no free piece is that large.
    EXPECT_EQ(heap.Malloc(70000, 0, nullptr, 0), nullptr);
    void* big = heap.Malloc(40000, 32, nullptr, 0);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 32, 0u);
    EXPECT_EQ(heap.Malloc(40000, 0, nullptr, 0), nullptr);
    heap.Free(big);
    uintptr_t largest = 0;
    EXPECT_EQ(heap.CountFreePieces(&largest), 1u);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
}

TEST(cFastMemAllocator, BumpsAlignsAndFailsWithoutChange)
{
    cStaticMemPool pool("bump", 1024, 0);
    cMemAllocator* a = pool.GetAllocator();
    EXPECT_EQ(a->Malloc(0, 0, nullptr, 0), nullptr);
    char* p = static_cast<char*>(a->Malloc(3, 0, nullptr, 0));
    EXPECT_EQ(p, a->GetStart());
    char* q = static_cast<char*>(a->Malloc(10, 32, nullptr, 0));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 32, 0u);
    EXPECT_EQ(a->GetUsedSize(), static_cast<unsigned>(q - p) + 32);
    const unsigned used = a->GetUsedSize();
    EXPECT_EQ(a->Malloc(2000, 0, nullptr, 0), nullptr);
    EXPECT_EQ(a->GetUsedSize(), used);
    a->Reset();
    EXPECT_EQ(a->GetUsedSize(), 0u);

    // Letting the memory go leaves no cursor into it: the pool is empty and sound.
    a->Malloc(100, 0, nullptr, 0);
    a->FreePoolMemory();
    char fault[128] = "";
    EXPECT_EQ(a->GetUsedSize(), 0u);
    EXPECT_TRUE(a->CheckHeap(fault, sizeof fault)) << fault;
    EXPECT_EQ(a->Malloc(8, 0, nullptr, 0), nullptr);

    cStaticMemPool empty;
    EXPECT_EQ(empty.GetAllocator()->Malloc(8, 0, nullptr, 0), nullptr);
}

TEST(cMemPool, FindsThePoolOfAPointerAndSkipsInactivePools)
{
    TestHeap first(4096);
    TestHeap second(4096);
    void* p = first.heap().Malloc(16, 0, nullptr, 0);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(p), &first.pool);
    int outside = 0;
    EXPECT_EQ(cMemPool::GetPoolFromPtr(&outside), nullptr);

    // A second pool laid over the same memory answers once the first is inactive.
    cDynamicMemPool overlay("overlay", 0, cMemAllocator::kExactSize);
    overlay.GetAllocator()->AllocPoolMemory(4096, first.memory.get());
    first.heap().SetFlagsOnOff(cMemAllocator::kInactive, 0);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(p), &overlay);
    overlay.GetAllocator()->SetFlagsOnOff(cMemAllocator::kInactive, 0);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(p), nullptr);
    first.heap().Reset(); // clears the inactive flag
    EXPECT_EQ(cMemPool::GetPoolFromPtr(p), &first.pool);
}

// A look-up from a pointer follows a pool's memory as it is taken again and
// let go, also when an earlier pool in the ring is locking.
TEST(cMemPool, LookUpsFollowThePoolsMemoryAsItMoves)
{
    TestHeap earlier(4096, cMemAllocator::kExactSize | cMemAllocator::kLocking);
    std::unique_ptr<unsigned char[]> first(new unsigned char[4096]);
    std::unique_ptr<unsigned char[]> second(new unsigned char[4096]);
    cDynamicMemPool moving("moving", 0, cMemAllocator::kExactSize | cMemAllocator::kLocking);
    cMemAllocator* heap = moving.GetAllocator();
    heap->AllocPoolMemory(4096, first.get());
    void* a = heap->Malloc(100, 0, nullptr, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(a), &moving);

    heap->AllocPoolMemory(4096, second.get());
    EXPECT_EQ(cMemPool::GetPoolFromPtr(a), nullptr) << "the old memory is no longer the pool's";
    void* b = heap->Malloc(100, 0, nullptr, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(b), &moving);
    cMemPool::FreePtr(b);
    EXPECT_EQ(heap->GetUsedSize(), 0u) << "freed through the look-up";
    EXPECT_EQ(earlier.heap().GetUsedSize(), 0u);

    heap->FreePoolMemory();
    EXPECT_EQ(cMemPool::GetPoolFromPtr(b), nullptr);
}

TEST(cMemPool, NamesValuesAndTheGlobalPool)
{
    cStaticMemPool pool("A pool whose name is longer than thirty-one characters", 0, 0);
    EXPECT_EQ(std::strlen(pool.GetName()), 31u);
    pool.SetName("Global");
    EXPECT_EQ(pool.GetNameCRC(), 0xEFA98EB5u); // CRC-32 of "Global"

    int values[9];
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(pool.SetValue(cGUID(1, i), &values[i]));
    EXPECT_TRUE(pool.SetValue(cGUID(1, 3), &values[8]));
    EXPECT_FALSE(pool.SetValue(cGUID(2, 0), &values[0])) << "a ninth key is not stored";
    void* out = &values[0];
    EXPECT_TRUE(pool.GetValue(cGUID(1, 3), &out));
    EXPECT_EQ(out, &values[8]);
    EXPECT_FALSE(pool.GetValue(cGUID(3, 1), &out));
    EXPECT_EQ(out, nullptr);

    cMemPool* global = cMemPool::AllocGlobalPool();
    EXPECT_EQ(global, cMemPool::s_pGlobalPool);
    EXPECT_STREQ(global->GetName(), "Global");
    EXPECT_EQ(global->GetAllocator()->GetAllocatedSize(), cHostPoolSize(cMemPool::kGlobalPoolSize));
    EXPECT_EQ(cMemPool::AllocGlobalPool(), global);
}

TEST(cMemPool, OperatorNewAndFreeGoThroughTheHoldingPool)
{
    TestHeap h(4096);
    struct alignas(32) Wide
    {
        char c[40];
    };
    auto* n = new (&h.pool) long(7);
    auto* w = new (&h.pool) Wide{};
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 32, 0u);
    EXPECT_GT(h.heap().GetUsedSize(), 0u);
    cMemPool::FreePtr(n);
    cMemPool::FreePtr(w);
    cMemPool::FreePtr(nullptr);
    EXPECT_EQ(h.heap().GetUsedSize(), 0u);

    void* platform = cPlatformMalloc(100, 32, false);
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(platform) % 32, 0u);
    cMemPool::FreePtr(platform); // no pool holds it: back to the main heap
    EXPECT_EQ(cPlatformMalloc(0, 0, true), nullptr);
}

namespace
{
struct alignas(64) cTestWideLeaf : cTestLeaf
{
    using cTestLeaf::cTestLeaf;
    char wide[64] = {};
};

// Makes one T in the pool and one with plain new, and deletes both: each
// piece goes back where it came from. A plain new whose delete went nowhere
// would leave the main heap short (it is the console's heap, which the host's
// leak checker does not see into).
template <class T, class... Args>
void CheckPairs(TestHeap& h, Args... args)
{
    SCOPED_TRACE(typeid(T).name());
    T* inPool = new (&h.pool) T(args...);
    ASSERT_NE(inPool, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(inPool), &h.pool);
    EXPECT_GT(h.heap().GetUsedSize(), 0u);
    delete inPool;
    EXPECT_EQ(h.heap().GetUsedSize(), 0u);

    ASSERT_TRUE(cHandleMemInit::Ensure());
    const size_t mainFree = MEMGetTotalFreeSizeForExpHeap(s_hMainHeap);
    T* onHeap = new T(args...);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(onHeap), nullptr);
    EXPECT_TRUE(MEMIsInExpHeap(s_hMainHeap, onHeap));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(onHeap) % alignof(T), 0u);
    EXPECT_LT(MEMGetTotalFreeSizeForExpHeap(s_hMainHeap), mainFree);
    delete onHeap;
    EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(s_hMainHeap), mainFree);

    alignas(T) unsigned char memory[sizeof(T)];
    T* inPlace = new (memory) T(args...);
    EXPECT_EQ(static_cast<void*>(inPlace), memory);
    inPlace->~T();
}

template <class T>
struct cFilled : cArray<T>
{
    explicit cFilled(int n) { this->SetSize(n, T()); }
};
} // namespace

TEST(cMemPool, EveryWayOfMakingAPoolObjectPairsWithDelete)
{
    TestHeap h(16384);
    CheckPairs<cTestLeaf>(h, nullptr);
    CheckPairs<cTestWideLeaf>(h, nullptr);
    CheckPairs<cTestThing>(h, nullptr); // a stored object: its own destroying delete
    CheckPairs<cFilled<int>>(h, 10);    // the array's storage follows it
    CheckPairs<cBaseArray>(h, nullptr);
}

TEST(cMemBlockAllocation, MeasuringThenCarvingGivesTheSameOffsets)
{
    TestHeap h(64 * 1024);
    struct Step
    {
        unsigned size;
        int align;
    };
    const Step steps[] = {{40, 0}, {3, 0}, {100, 16}, {17, 32}, {1, 8}, {500, 0}};
    std::vector<unsigned> measured;
    unsigned total = 0;
    {
        cMemBlockAllocation measure(&h.pool, cMemBlockAllocation::kMeasure);
        std::vector<void*> heapPieces;
        for (const Step& s : steps)
        {
            measured.push_back(measure.GetOffset());
            heapPieces.push_back(h.heap().Malloc(s.size, s.align, nullptr, 0));
            ASSERT_NE(heapPieces.back(), nullptr);
        }
        total = measure.GetOffset();
        for (void* p : heapPieces)
            h.heap().Free(p); // ordinary pieces: really freed
        EXPECT_EQ(h.heap().GetUsedSize(), 0u);
    }
    void* memory = nullptr;
    {
        cMemBlockAllocation carve(&h.pool, total, false);
        memory = carve.GetMemory();
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 16, 0u);
        const unsigned usedWithReserve = h.heap().GetUsedSize();
        for (size_t i = 0; i < std::size(steps); ++i)
        {
            EXPECT_EQ(carve.GetOffset(), measured[i]);
            auto* p = static_cast<char*>(h.heap().Malloc(steps[i].size, steps[i].align, nullptr, 0));
            ASSERT_NE(p, nullptr);
            EXPECT_GE(p, static_cast<char*>(memory) + measured[i]);
            EXPECT_LE(p + steps[i].size, static_cast<char*>(memory) + total);
            const uintptr_t want = steps[i].align <= 8 ? 8 : steps[i].align;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % want, 0u);
            h.heap().Free(p); // inside the block: ignored
        }
        EXPECT_EQ(carve.GetOffset(), total);
        EXPECT_EQ(h.heap().GetUsedSize(), usedWithReserve) << "carving never touches the heap";
        // The reserve is used up: one more object gets an ordinary piece.
        void* extra = h.heap().Malloc(1, 0, nullptr, 0);
        ASSERT_NE(extra, nullptr);
        EXPECT_GT(h.heap().GetUsedSize(), usedWithReserve);
        h.heap().Free(extra);
        EXPECT_EQ(h.heap().GetUsedSize(), usedWithReserve);
    }
    // The piece outlives its block; a block over it frees it once at its end.
    EXPECT_GT(h.heap().GetUsedSize(), 0u);
    {
        cMemBlockAllocation scope(memory, false);
        EXPECT_EQ(scope.GetPool(), &h.pool);
        h.heap().Free(memory); // ignored inside the scope
        EXPECT_GT(h.heap().GetUsedSize(), 0u);
    }
    EXPECT_EQ(h.heap().GetUsedSize(), 0u);
}

TEST(cMemBlockAllocation, CarvingNeverLeavesItsReserve)
{
    TestHeap h(8192);
    struct Case
    {
        unsigned reserve;
        unsigned request;
        bool carved; // inside the reserve; otherwise an ordinary piece
    };
    const Case cases[] = {{64, 64, true}, {64, 65, false}, {0, 1, false}, {100000, 8, false} /* not reservable */};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.reserve << " " << c.request);
        cMemBlockAllocation block(&h.pool, c.reserve, false);
        char* p = static_cast<char*>(h.heap().Malloc(c.request, 0, nullptr, 0));
        ASSERT_NE(p, nullptr);
        char* lo = static_cast<char*>(block.GetMemory());
        const bool inside = lo && p >= lo && p + c.request <= lo + c.reserve;
        EXPECT_EQ(inside, c.carved);
        if (c.carved)
        {
            // The reserve is used up: the next object lands outside it, whole.
            char* q = static_cast<char*>(h.heap().Malloc(8, 0, nullptr, 0));
            ASSERT_NE(q, nullptr);
            EXPECT_TRUE(q + 8 <= lo || q >= lo + c.reserve);
            h.heap().Free(q);
        }
        else
        {
            const unsigned used = h.heap().GetUsedSize();
            h.heap().Free(p); // an ordinary piece frees as usual, block or not
            EXPECT_LT(h.heap().GetUsedSize(), used);
        }
        if (block.GetMemory())
            h.heap().Free(block.GetMemory()); // ignored while the block is active
    }
    // A block over given memory carves nothing (it would overwrite the object).
    void* obj = h.heap().Malloc(64, 0, nullptr, 0);
    {
        cMemBlockAllocation scope(obj, false);
        void* p = h.heap().Malloc(8, 0, nullptr, 0);
        EXPECT_TRUE(p < obj || p >= static_cast<char*>(obj) + 64);
        h.heap().Free(p);
    }
    // The reserves of the two 64-byte blocks remain (a block keeps the memory
    // it reserved); the object went with the scope over it.
    EXPECT_EQ(h.heap().GetUsedSize(), 2 * unsigned(Round(64 + 8, 16) + W));
}

// An object larger than its reserve gets an ordinary piece and still owns
// the reserve, whose start then holds its first part. A part freed and made
// again outside any block (as a list box replaces its subscriber) leaves the
// reserve and the other parts alone, and the object goes cleanly however its
// life ends: deleted the way block-made objects are (a block over the
// reserve, its parts freed, then itself), freed plainly, under a block over
// the object itself, freed again while it is made, or made with nothing
// carved (the maker then frees the reserve's start, which gives the empty
// reserve back at once). An object with an alignment of its own owns its
// reserve the same way while the pieces made around it come and go.
TEST(cMemBlockAllocation, AnObjectThatOutgrewItsReserveOwnsItWhateverItsPartsDo)
{
    enum End
    {
        kOverReserve,
        kPlain,
        kOverObject,
    };
    struct Case
    {
        const char* what;
        int parts; // 0 to 2, carved after the object
        bool freedWhileMade;
        bool partRemade;
        End end;
        int alignment = 0;
    };
    const Case cases[] = {
        {"part remade, deleted over the reserve", 2, false, true, kOverReserve},
        {"part remade, freed plainly", 2, false, true, kPlain},
        {"deleted over the object", 2, false, false, kOverObject},
        {"freed while made", 0, true, false, kPlain},
        {"nothing carved", 0, false, false, kPlain},
        {"aligned, part remade, freed plainly", 2, false, true, kPlain, 64},
    };
    TestHeap h(16384);
    cDynamicMemAllocator& heap = h.heap();
    char fault[256] = "";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        char* object = nullptr;
        char* part = nullptr;
        char* rest = nullptr;
        char* reserve = nullptr;
        {
            cMemBlockAllocation block(&h.pool, 256, false);
            reserve = static_cast<char*>(block.GetMemory());
            ASSERT_NE(reserve, nullptr);
            object = static_cast<char*>(heap.Malloc(400, c.alignment, nullptr, 0));
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % std::max(c.alignment, 1), 0u);
            EXPECT_TRUE(object + 400 <= reserve || object >= reserve + 256) << "the object lies outside";
            std::memset(object, 0x5A, 400);
            if (c.parts > 0)
            {
                part = static_cast<char*>(heap.Malloc(64, 0, nullptr, 0));
                EXPECT_EQ(part, reserve) << "the first part is carved at the reserve's start";
                std::memset(part, 0x5A, 64);
            }
            if (c.parts > 1)
            {
                rest = static_cast<char*>(heap.Malloc(100, 0, nullptr, 0));
                EXPECT_EQ(rest, reserve + 64);
                std::memset(rest, 0x5A, 100);
            }
            if (c.freedWhileMade)
            {
                heap.Free(object);
                object = nullptr;
            }
        }
        if (c.parts == 0)
        {
            heap.Free(reserve); // the maker gives back a reserve it did not carve from
            EXPECT_EQ(heap.GetReserveCount(), 0) << "an empty reserve goes back at once";
        }
        if (c.partRemade)
        {
            const unsigned used = heap.GetUsedSize();
            heap.Free(part);
            EXPECT_EQ(heap.GetReserveCount(), 1) << "a part's free leaves the reserve to its owner";
            EXPECT_EQ(heap.GetUsedSize(), used);
            // Made again outside any block: ordinary pieces, none inside the reserve.
            char* again[8];
            for (char*& p : again)
            {
                p = static_cast<char*>(heap.Malloc(64, 0, nullptr, 0));
                ASSERT_NE(p, nullptr);
                EXPECT_TRUE(p + 64 <= reserve || p >= reserve + 256);
                std::memset(p, 0xA5, 64);
            }
            for (size_t i = 1; i < std::size(again); ++i)
                heap.Free(again[i]);
            part = again[0];
            EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
        }
        if (rest)
        {
            EXPECT_EQ(std::count(rest, rest + 100, char(0x5A)), 100) << "the other part is intact";
        }
        if (c.end == kOverReserve)
        {
            cMemBlockAllocation scope(reserve, false);
            heap.Free(rest);
            heap.Free(part);
            heap.Free(object);
        }
        else if (c.end == kOverObject)
        {
            cMemBlockAllocation scope(object, false);
            heap.Free(rest);
            heap.Free(part);
            heap.Free(object);
        }
        else
        {
            heap.Free(rest);
            heap.Free(part);
            heap.Free(object);
        }
        EXPECT_EQ(heap.GetReserveCount(), 0);
        EXPECT_EQ(heap.GetUsedSize(), 0u);
        EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
    }
}

TEST(cMemBlockAllocation, SuspendedAllocationsAreOrdinaryAndOtherThreadsBypassTheBlock)
{
    TestHeap h(16384);
    void* ordinary = nullptr;
    void* carved = nullptr;
    {
        cMemBlockAllocation block(&h.pool, 256, false);
        {
            cMemBlockSuspend suspend(&h.pool);
            ordinary = h.heap().Malloc(32, 0, nullptr, 0);
        }
        carved = h.heap().Malloc(32, 0, nullptr, 0);
        EXPECT_EQ(carved, block.GetMemory());
        EXPECT_NE(ordinary, nullptr);
        EXPECT_NE(ordinary, carved);
        // A nested block on another pool-less thread would not start; allocations there stay ordinary.
    }
    const unsigned used = h.heap().GetUsedSize();
    h.heap().Free(ordinary); // survived the block, and frees normally
    EXPECT_EQ(h.heap().GetUsedSize(), used - unsigned(Round(32, 16) + W));
    h.heap().Free(carved); // the reserved piece
    EXPECT_EQ(h.heap().GetUsedSize(), 0u);

    // Bump allocators run no blocks: allocations stay ordinary.
    cStaticMemPool bump("bump", 1024, 0);
    cMemBlockAllocation none(&bump, 64, false);
    EXPECT_EQ(none.GetMemory(), nullptr);
    EXPECT_NE(bump.GetAllocator()->Malloc(128, 0, nullptr, 0), nullptr);
}

// A second free of a piece is ignored, also after the piece merged with a
// free neighbour (below, above or both).
TEST(cDynamicMemAllocator, ASecondFreeIsIgnoredAfterTheFirstMerged)
{
    struct Case
    {
        const char* name;
        bool lowerFree;
        bool upperFree;
    };
    const Case cases[] = {
        {"alone", false, false}, {"into the piece below", true, false}, {"with the piece above", false, true}, {"both", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestHeap h(16384);
        cDynamicMemAllocator& heap = h.heap();
        void* lower = heap.Malloc(100, 0, nullptr, 0);
        void* piece = heap.Malloc(100, 0, nullptr, 0);
        void* upper = heap.Malloc(100, 0, nullptr, 0);
        void* fence = heap.Malloc(100, 0, nullptr, 0);
        if (c.lowerFree)
            heap.Free(lower);
        if (c.upperFree)
            heap.Free(upper);
        heap.Free(piece);
        const unsigned used = heap.GetUsedSize();
        heap.Free(piece);
        EXPECT_EQ(heap.GetUsedSize(), used);
        char fault[256] = "";
        EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
        if (!c.lowerFree)
            heap.Free(lower);
        if (!c.upperFree)
            heap.Free(upper);
        heap.Free(fence);
        EXPECT_EQ(heap.GetUsedSize(), 0u);
        EXPECT_EQ(heap.CountFreePieces(nullptr), 1u);
    }
}

// Taking memory again lets go of what the allocator held: heap memory goes
// back to its heap (also after memory was once supplied), supplied memory is
// only forgotten. A size whose scaled value does not fit 32 bits saturates.
TEST(cMemAllocator, TakingMemoryAgainLetsGoOfTheOldRange)
{
    ASSERT_TRUE(cHandleMemInit::Ensure());
    const size_t mainFree = MEMGetTotalFreeSizeForExpHeap(s_hMainHeap);
    {
        cDynamicMemPool pool("retaken", 64 * 1024, 0);
        const size_t withOne = MEMGetTotalFreeSizeForExpHeap(s_hMainHeap);
        EXPECT_LT(withOne, mainFree);
        pool.GetAllocator()->AllocPoolMemory(64 * 1024, nullptr);
        EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(s_hMainHeap), withOne) << "the first range went back";

        // A dynamic allocator uses 1.05 times the size it is given: the
        // memory supplied holds that.
        std::unique_ptr<unsigned char[]> supplied(new unsigned char[8192]);
        pool.GetAllocator()->AllocPoolMemory(4096, supplied.get());
        EXPECT_LE(pool.GetAllocator()->GetAllocatedSize(), 8192u);
        EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(s_hMainHeap), mainFree);
        EXPECT_EQ(pool.GetAllocator()->GetStart(), reinterpret_cast<char*>(supplied.get()));
        pool.GetAllocator()->AllocPoolMemory(64 * 1024, nullptr);
        EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(s_hMainHeap), withOne);
        EXPECT_FALSE(pool.GetAllocator()->GetFlags() & cMemAllocator::kSupplied);
        EXPECT_NE(pool.GetAllocator()->Malloc(100, 0, nullptr, 0), nullptr);
    }
    EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(s_hMainHeap), mainFree) << "heap memory taken after supplied memory went back";

    cDynamicMemPool huge("huge", 0, 0);
    huge.GetAllocator()->AllocPoolMemory(0xFFFFFF00u, nullptr); // 1.05 times that is above 32 bits
    EXPECT_EQ(huge.GetAllocator()->GetSize(), 0xFFFFFF00u);
    EXPECT_EQ(huge.GetAllocator()->GetAllocatedSize(), 0u) << "no heap holds the saturated size";
    EXPECT_EQ(huge.GetAllocator()->Malloc(8, 0, nullptr, 0), nullptr);
}

// Under AddressSanitizer the pools mark unused memory: free heap pieces
// (past their tag words), the rest of a bump allocator and the uncarved part
// of a block's reserve. Memory handed out is usable, and memory a pool lets
// go of is usable again by its owner. Other builds mark nothing.
TEST(cMemPool, UnusedPoolMemoryIsPoisonedForTheSanitizer)
{
    constexpr bool kMarks = cPoisonsMemory;
    {
        TestHeap h(16384);
        char* a = static_cast<char*>(h.heap().Malloc(200, 0, nullptr, 0));
        char* b = static_cast<char*>(h.heap().Malloc(200, 0, nullptr, 0));
        EXPECT_FALSE(cIsPoisoned(a + 199));
        h.heap().Free(a);
        EXPECT_EQ(cIsPoisoned(a + 64), kMarks) << "a free piece";
        EXPECT_EQ(cIsPoisoned(b + 1000), kMarks) << "the free rest of the memory";
        EXPECT_FALSE(cIsPoisoned(b));
        {
            cMemBlockAllocation block(&h.pool, 256, false);
            char* carved = static_cast<char*>(h.heap().Malloc(40, 0, nullptr, 0));
            EXPECT_FALSE(cIsPoisoned(carved + 39));
            EXPECT_EQ(cIsPoisoned(carved + 100), kMarks) << "the uncarved reserve";
        }
        h.heap().Free(b);
    }
    cStaticMemPool bump("bump", 1024, 0);
    char* p = static_cast<char*>(bump.GetAllocator()->Malloc(24, 0, nullptr, 0));
    EXPECT_FALSE(cIsPoisoned(p + 23));
    EXPECT_EQ(cIsPoisoned(p + 24 + 8), kMarks) << "past the cursor";

    std::unique_ptr<unsigned char[]> memory(new unsigned char[4096]);
    {
        cDynamicMemPool over("over given memory", 0, cMemAllocator::kExactSize);
        over.GetAllocator()->AllocPoolMemory(4096, memory.get());
        EXPECT_EQ(cIsPoisoned(memory.get() + 2048), kMarks);
    }
    EXPECT_FALSE(cIsPoisoned(memory.get() + 2048)) << "given back to its owner";
    memory[2048] = 1;
}

// The heap check finds what an overrun or a stray write leaves behind.
TEST(cDynamicMemAllocator, TheHeapCheckFindsBrokenTags)
{
    TestHeap h(16384);
    cDynamicMemAllocator& heap = h.heap();
    uintptr_t* a = static_cast<uintptr_t*>(heap.Malloc(40, 0, nullptr, 0));
    uintptr_t* b = static_cast<uintptr_t*>(heap.Malloc(40, 0, nullptr, 0));
    uintptr_t* c = static_cast<uintptr_t*>(heap.Malloc(40, 0, nullptr, 0));
    heap.Free(b);
    struct Case
    {
        const char* name;
        uintptr_t* word;
        uintptr_t value;
    };
    const Case cases[] = {
        {"an overrun into the next piece's size", a + 6, 0x12345},
        {"a free piece's link", b, reinterpret_cast<uintptr_t>(c)},
        {"a free piece's flags", b - 1, b[-1] & ~uintptr_t(4)},
        {"the size below a piece", c - 2, 8},
    };
    char fault[256] = "";
    ASSERT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
    for (const Case& k : cases)
    {
        const uintptr_t kept = *k.word;
        *k.word = k.value;
        EXPECT_FALSE(heap.CheckHeap(fault, sizeof fault)) << k.name;
        *k.word = kept;
        EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << k.name << ": " << fault;
    }
    heap.Free(a);
    heap.Free(c);
}

// Memory a caller gives a pool is the size it names, whatever the flags: the
// allocator spans no more of it (the heap's size factor applies only to
// memory it takes from a platform heap), hands out nothing past it and writes
// nothing past it, to the last byte it can give.
TEST(cMemAllocator, GivenMemoryIsNeverReachedPast)
{
    constexpr unsigned kGiven = 4096;
    constexpr unsigned kGuard = 1024;
    struct Case
    {
        const char* what;
        bool dynamic;
        unsigned flags;
    };
    const Case cases[] = {
        {"heap, no flags", true, 0},
        {"heap, locking", true, cMemAllocator::kLocking},
        {"heap, exact size", true, cMemAllocator::kExactSize},
        {"bump, no flags", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[kGiven + kGuard]);
        std::memset(buffer.get() + kGiven, 0xA5, kGuard);
        unsigned char* const end = buffer.get() + kGiven;
        std::unique_ptr<cMemPool> pool;
        if (c.dynamic)
            pool = std::make_unique<cDynamicMemPool>("given", 0, c.flags);
        else
            pool = std::make_unique<cStaticMemPool>("given", 0, c.flags);
        cMemAllocator* a = pool->GetAllocator();
        EXPECT_TRUE(a->AllocPoolMemory(kGiven, buffer.get()));
        EXPECT_EQ(a->GetStart(), reinterpret_cast<char*>(buffer.get()));
        EXPECT_EQ(a->GetAllocatedSize(), kGiven);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(end), nullptr);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(end - 1), pool.get());
        // Take everything, in pieces of mixed sizes, then every piece small
        // enough, and write each piece whole.
        std::vector<void*> taken;
        for (unsigned size : {200u, 24u, 8u})
            while (void* p = a->Malloc(size, 0, nullptr, 0))
            {
                EXPECT_LE(static_cast<unsigned char*>(p) + size, end);
                std::memset(p, 0x3C, size);
                taken.push_back(p);
            }
        EXPECT_FALSE(taken.empty());
        for (unsigned i = 0; i < kGuard; ++i)
            ASSERT_EQ(buffer[kGiven + i], 0xA5) << "byte " << i << " past the given memory";
        for (void* p : taken)
            a->Free(p);
        pool.reset();
        for (unsigned i = 0; i < kGuard; ++i)
            ASSERT_EQ(buffer[kGiven + i], 0xA5) << "byte " << i << " past the given memory";
    }
}

// Given memory too small for the allocator's own records (a heap's first and
// closing tags) is not taken: the allocator holds no memory, says so, writes
// nothing into what it was given and makes nothing, also when it held memory
// of its own before.
TEST(cMemAllocator, GivenMemoryTooSmallForTheRecordsIsNotTaken)
{
    alignas(16) unsigned char small[255];
    std::memset(small, 0x5A, sizeof small);
    for (bool heldBefore : {false, true})
    {
        SCOPED_TRACE(heldBefore ? "after memory of its own" : "fresh");
        cDynamicMemPool pool("too small", heldBefore ? 64 * 1024 : 0, 0);
        cMemAllocator* a = pool.GetAllocator();
        if (heldBefore)
        {
            void* before = a->Malloc(64, 0, nullptr, 0);
            ASSERT_NE(before, nullptr);
            a->Free(before);
        }
        EXPECT_FALSE(a->AllocPoolMemory(sizeof small, small));
        EXPECT_EQ(a->GetStart(), nullptr);
        EXPECT_EQ(a->GetAllocatedSize(), 0u);
        EXPECT_FALSE(a->GetFlags() & cMemAllocator::kSupplied);
        EXPECT_EQ(a->Malloc(8, 0, nullptr, 0), nullptr);
        EXPECT_EQ(a->Malloc(64, 0, nullptr, 0), nullptr);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(small), nullptr);
        for (unsigned char b : small)
            ASSERT_EQ(b, 0x5A);
        // Enough memory is taken, and the answer says so.
        std::unique_ptr<unsigned char[]> enough(new unsigned char[1024]);
        EXPECT_TRUE(a->AllocPoolMemory(1024, enough.get()));
        EXPECT_NE(a->Malloc(64, 0, nullptr, 0), nullptr);
        EXPECT_TRUE(a->AllocPoolMemory(4096, nullptr));
        EXPECT_FALSE(a->AllocPoolMemory(0, nullptr));
        EXPECT_EQ(a->GetStart(), nullptr);
    }
}

namespace
{
struct alignas(16) cSixteen
{
    float v[4] = {1, 2, 3, 4};
};
struct alignas(16) cSixteenPoolObject : cPoolObject
{
    float v[4] = {};
    int tail = 0;
};
struct alignas(16) cSixteenLeaf : cTestLeaf
{
    using cTestLeaf::cTestLeaf;
    float v[4] = {};
};

} // namespace

// A pool's new gives a type its own alignment: objects with 16-byte members
// need nothing of their callers, whether the pool bumps, keeps a heap or
// carves a block allocation.
TEST(cMemPool, NewGivesATypeItsOwnAlignment)
{
    static_assert(alignof(cSixteen) == 16 && alignof(cSixteenPoolObject) == 16 && alignof(cSixteenLeaf) == 16);
    TestHeap heap(16384);
    cStaticMemPool bump("bump", 16384, 0);
    struct Case
    {
        const char* what;
        cMemPool* pool;
        bool block;
    };
    const Case cases[] = {
        {"heap", &heap.pool, false},
        {"bump", &bump, false},
        {"block allocation", &heap.pool, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<void*> made;
        void* reserve = nullptr;
        {
            std::unique_ptr<cMemBlockAllocation> block;
            if (c.block)
            {
                block = std::make_unique<cMemBlockAllocation>(c.pool, 4096, false);
                reserve = block->GetMemory();
                ASSERT_NE(reserve, nullptr);
            }
            // 8-byte pieces in between, so that places only 8-byte aligned
            // come up.
            for (int i = 0; i < 6; ++i)
            {
                made.push_back(new (c.pool) long(i));
                auto* plain = new (c.pool) cSixteen;
                auto* object = new (c.pool) cSixteenPoolObject;
                auto* leaf = new (c.pool) cSixteenLeaf(nullptr);
                ASSERT_NE(plain, nullptr);
                ASSERT_NE(object, nullptr);
                ASSERT_NE(leaf, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(plain) % 16, 0u) << i;
                EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 16, 0u) << i;
                EXPECT_EQ(reinterpret_cast<uintptr_t>(leaf) % 16, 0u) << i;
                EXPECT_EQ(plain->v[3], 4.0f);
                made.push_back(plain);
                made.push_back(object);
                made.push_back(leaf);
            }
            for (void* p : made)
            {
                if (c.block)
                {
                    EXPECT_TRUE(p >= reserve && p < static_cast<char*>(reserve) + 4096) << "carved";
                }
            }
        }
        if (c.block)
        {
            heap.heap().Free(reserve); // the reserve goes whole
            continue;
        }
        for (size_t i = 0; i < made.size(); i += 4)
        {
            cMemPool::FreePtr(made[i]);
            cMemPool::FreePtr(made[i + 1]);
            delete static_cast<cSixteenPoolObject*>(made[i + 2]);
            delete static_cast<cSixteenLeaf*>(made[i + 3]);
        }
    }
    EXPECT_EQ(heap.heap().GetUsedSize(), 0u);
}
