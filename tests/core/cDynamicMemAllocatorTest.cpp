#include "core/cDynamicMemAllocator.h"
#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "tests/support/TestHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <random>
#include <vector>

namespace
{
// FNV-1a over 64-bit values.
struct Digest
{
    uint64_t h = 14695981039346656037ull;
    void Add(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
        {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
};

// A long seeded script of mixed allocations and frees in random order,
// reaching into every kind of bin (exact, sorted, the open top bin), running
// into exhaustion, and now and then reserving a block. The digest covers every
// address handed out (as an offset from the memory) and, at checkpoints, the
// used bytes, the number of free pieces and the largest one.
uint64_t RunScript(unsigned poolSize, uint32_t seed, int steps, int* failures)
{
    TestHeap h(poolSize);
    cDynamicMemAllocator& heap = h.heap();
    std::mt19937 rng(seed);
    Digest d;
    std::vector<void*> live;
    const int alignments[] = {0, 4, 8, 16, 32, 64, 128};
    auto checkpoint = [&] {
        uintptr_t largest = 0;
        d.Add(heap.CountFreePieces(&largest));
        d.Add(largest);
        d.Add(heap.GetUsedSize());
    };
    for (int step = 0; step < steps; ++step)
    {
        // Phases of growth and shrinkage so that pieces split and merge often.
        const unsigned allocPercent = (step / 5000) % 2 ? 42 : 60;
        const unsigned roll = rng() % 1000;
        if (roll == 0)
        {
            // A block reserve: its memory is a heap piece, carved allocations are not.
            cMemBlockAllocation block(&h.pool, 200 + rng() % 3000, false);
            d.Add(h.Offset(block.GetMemory()));
            for (int k = 0; k < 5; ++k)
                d.Add(h.Offset(heap.Malloc(1 + rng() % 100, 0, nullptr, 0)));
            d.Add(block.GetOffset());
        }
        else if (live.empty() || rng() % 100 < allocPercent)
        {
            const unsigned kind = rng() % 100;
            unsigned size;
            if (kind < 65)
                size = 1 + rng() % 256;
            else if (kind < 88)
                size = 257 + rng() % 4096;
            else if (kind < 98)
                size = 4353 + rng() % 41000;
            else
                size = 45000 + rng() % 60000;
            void* p = heap.Malloc(size, alignments[rng() % 7], nullptr, 0);
            d.Add(h.Offset(p));
            if (p)
                live.push_back(p);
            else
                ++*failures;
        }
        else
        {
            const size_t i = rng() % live.size();
            heap.Free(live[i]);
            live[i] = live.back();
            live.pop_back();
        }
        if (step % 500 == 0)
            checkpoint();
    }
    checkpoint();
    // Free what is left in random order.
    while (!live.empty())
    {
        const size_t i = rng() % live.size();
        heap.Free(live[i]);
        live[i] = live.back();
        live.pop_back();
    }
    checkpoint();
    return d.h;
}
} // namespace

// The heap's choices (which free piece, how it splits, how frees merge) are
// part of its behaviour: the same calls must give the same addresses. The
// constants were recorded from the heap as it is and must only change when
// its placement is meant to change.
TEST(cDynamicMemAllocator, SameCallsGiveTheSameAddresses)
{
    if (sizeof(uintptr_t) != 8)
        GTEST_SKIP() << "digests recorded with 8-byte words";
    struct Case
    {
        unsigned poolSize;
        uint32_t seed;
        int steps;
        uint64_t digest;
    };
    const Case cases[] = {
        {2 << 20, 1, 120000, 12844064018015220516ull},
        {512 << 10, 2, 60000, 654069881258852670ull},
    };
    for (const Case& c : cases)
    {
        int failures = 0;
        EXPECT_EQ(RunScript(c.poolSize, c.seed, c.steps, &failures), c.digest) << "pool " << c.poolSize << " seed " << c.seed;
        EXPECT_GT(failures, 0) << "the script should run into exhaustion";
    }
}

// Every size maps to the bin the size-class tables give, not only the sizes
// at the edges of the ranges.
TEST(cDynamicMemAllocator, EverySizeFindsItsBin)
{
    // Within each range of sizes: (bytes - base) / step + first; sizes below
    // 8 share bin 0, sizes above the last range go to bin 95.
    struct Range
    {
        uintptr_t top, base, step;
        int first;
    };
    const Range pieces[] = {{256, 0, 8, -1}, {4352, 256, 128, 31}, {12544, 4352, 512, 63}, {45312, 12544, 2048, 79}};
    const Range requests[] = {{256, 0, 8, -1}, {4352, 257, 128, 32}, {12544, 4353, 512, 64}, {45312, 12545, 2048, 80}};
    auto bin = [](uintptr_t s, const Range(&ranges)[4]) {
        if (s < 8)
            return 0;
        for (const Range& r : ranges)
            if (s <= r.top)
                return static_cast<int>((s - r.base) / r.step) + r.first;
        return 95;
    };
    for (uintptr_t s = 0; s <= 46000; ++s)
    {
        ASSERT_EQ(cDynamicMemAllocator::PieceBin(s), bin(s, pieces)) << s;
        ASSERT_EQ(cDynamicMemAllocator::RequestBin(s), bin(s, requests)) << s;
    }
    for (uintptr_t s : {uintptr_t(1) << 20, uintptr_t(0xFFFFFFFF), ~uintptr_t(0) >> 1})
    {
        EXPECT_EQ(cDynamicMemAllocator::PieceBin(s), 95) << s;
        EXPECT_EQ(cDynamicMemAllocator::RequestBin(s), 95) << s;
    }
}

namespace heapmodel
{
// A slow model of where the heap places pieces, written from its rule alone
// (on this host a word is 8 bytes: a piece's size is a multiple of 8, a piece
// in use costs one word, a request rounds up to two words):
// - pieces in address order, each known by its data start; the next piece's
//   data starts one word after the end of this one's data;
// - 96 bins of free pieces: bins 0-31 are stacks, the others keep sizes
//   ascending, a new piece going before the first one of equal or larger size;
// - a request whose starting bin is exact and not empty takes that bin's head;
//   any other first tries the free piece right after the last allocation, then
//   the first large enough piece of the starting bin, or of the lowest
//   non-empty bin above it;
// - a piece of at least the request plus three words is split, the rest
//   going back to its bin; a free merges with the free pieces on both sides.
class Model
{
public:
    static constexpr uintptr_t W = 8;
    static constexpr uintptr_t kNone = ~uintptr_t(0);

    // The heap over [start, start + bytes): one free piece between the first
    // 16-byte boundary and the last one, less the two tag words at each end.
    Model(const char* start, size_t bytes)
    {
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(start) + 15) & ~uintptr_t(15);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~uintptr_t(15);
        m_end = end; // the data start of the closing piece, always in use
        AddToBin(begin + W, end - begin - 2 * W);
    }

    uintptr_t Malloc(unsigned size, unsigned alignment)
    {
        if (size == 0)
            return 0;
        const uintptr_t align = alignment <= W ? W : alignment;
        const uintptr_t r = Round(size, W) + align - W;
        const uintptr_t a = Round(r, 2 * W);
        const int bin = RequestBin(a);
        uintptr_t piece = kNone;
        if (bin < 32 && !m_bins[bin].empty())
            piece = m_bins[bin].front();
        else
        {
            if (m_last != kNone)
            {
                const uintptr_t next = Next(m_last);
                if (next != m_end && m_pieces.at(next).free && m_pieces.at(next).size >= a)
                    piece = next;
            }
            for (int b = bin; piece == kNone && b < 96; ++b)
            {
                if (m_bins[b].empty())
                    continue;
                for (uintptr_t p : m_bins[b])
                    if (m_pieces.at(p).size >= a)
                    {
                        piece = p;
                        break;
                    }
                if (piece == kNone)
                    return 0; // the first non-empty bin has nothing large enough
            }
            if (piece == kNone)
                return 0;
        }
        Unlink(piece);
        Piece& taken = m_pieces.at(piece);
        if (taken.size >= a + 3 * W)
        {
            const uintptr_t rest = taken.size - a - W;
            taken.size = a;
            AddToBin(piece + a + W, rest);
        }
        m_pieces.at(piece).free = false;
        const uintptr_t user = Round(piece, align);
        m_dataOf[user] = piece;
        m_last = piece;
        return user;
    }

    void Free(uintptr_t user)
    {
        const auto found = m_dataOf.find(user);
        ASSERT_NE(found, m_dataOf.end());
        uintptr_t piece = found->second;
        m_dataOf.erase(found);
        m_last = kNone;
        uintptr_t size = m_pieces.at(piece).size;
        const uintptr_t next = Next(piece);
        if (next != m_end && m_pieces.at(next).free)
        {
            Unlink(next);
            size += m_pieces.at(next).size + W;
            m_pieces.erase(next);
        }
        auto at = m_pieces.find(piece);
        if (at != m_pieces.begin() && std::prev(at)->second.free)
        {
            const uintptr_t below = std::prev(at)->first;
            Unlink(below);
            size += std::prev(at)->second.size + W;
            m_pieces.erase(at);
            piece = below;
        }
        AddToBin(piece, size);
    }

    uintptr_t UsedBytes() const
    {
        uintptr_t used = 0;
        for (const auto& [data, piece] : m_pieces)
            used += piece.free ? 0 : piece.size + W;
        return used;
    }
    unsigned FreePieces() const
    {
        unsigned n = 0;
        for (const auto& bin : m_bins)
            n += static_cast<unsigned>(bin.size());
        return n;
    }

private:
    struct Piece
    {
        uintptr_t size;
        bool free;
    };

    static uintptr_t Round(uintptr_t v, uintptr_t a) { return (v + a - 1) / a * a; }
    // The size-class tables: (bytes - base) / step + first within each range.
    static int BinOf(uintptr_t s, bool request)
    {
        struct Range
        {
            uintptr_t top, base, step;
            int first;
        };
        static const Range pieces[] = {{256, 0, 8, -1}, {4352, 256, 128, 31}, {12544, 4352, 512, 63}, {45312, 12544, 2048, 79}};
        static const Range requests[] = {{256, 0, 8, -1}, {4352, 257, 128, 32}, {12544, 4353, 512, 64}, {45312, 12545, 2048, 80}};
        for (const Range& r : request ? requests : pieces)
            if (s <= r.top)
                return static_cast<int>((s - r.base) / r.step) + r.first;
        return 95;
    }
    static int PieceBin(uintptr_t s) { return BinOf(s, false); }
    static int RequestBin(uintptr_t a) { return BinOf(a, true); }

    uintptr_t Next(uintptr_t piece) const { return piece + m_pieces.at(piece).size + W; }

    void AddToBin(uintptr_t piece, uintptr_t size)
    {
        m_pieces[piece] = {size, true};
        const int bin = PieceBin(size);
        std::list<uintptr_t>& list = m_bins[bin];
        auto at = list.begin();
        if (bin >= 32)
            while (at != list.end() && m_pieces.at(*at).size < size)
                ++at;
        list.insert(at, piece);
    }
    void Unlink(uintptr_t piece)
    {
        std::list<uintptr_t>& list = m_bins[PieceBin(m_pieces.at(piece).size)];
        const auto at = std::find(list.begin(), list.end(), piece);
        ASSERT_NE(at, list.end());
        list.erase(at);
    }

    std::map<uintptr_t, Piece> m_pieces;
    std::list<uintptr_t> m_bins[96];
    std::map<uintptr_t, uintptr_t> m_dataOf; // user pointer -> data start
    uintptr_t m_last = kNone;
    uintptr_t m_end = 0;
};

struct Op
{
    unsigned size; // 0: free the block in slot
    unsigned alignment;
    unsigned slot;
};

// Plays ops on the heap and on the model side by side: every address the
// heap hands out (or its null) must be the model's, and now and then the used
// bytes and the number of free pieces must agree. Ends with everything freed.
void PlayBoth(unsigned poolSize, const std::vector<Op>& ops, unsigned slots, int* failures)
{
    TestHeap h(poolSize);
    cDynamicMemAllocator& heap = h.heap();
    Model model(heap.GetStart(), heap.GetAllocatedSize());
    std::vector<void*> live(slots, nullptr);
    auto compare = [&](size_t step) {
        ASSERT_EQ(heap.GetUsedSize(), model.UsedBytes()) << "step " << step;
        ASSERT_EQ(heap.CountFreePieces(nullptr), model.FreePieces()) << "step " << step;
    };
    for (size_t i = 0; i < ops.size(); ++i)
    {
        const Op& op = ops[i];
        void*& slot = live[op.slot];
        if (op.size == 0)
        {
            if (slot)
            {
                heap.Free(slot);
                ASSERT_NO_FATAL_FAILURE(model.Free(reinterpret_cast<uintptr_t>(slot)));
            }
            slot = nullptr;
        }
        else
        {
            ASSERT_EQ(slot, nullptr);
            slot = heap.Malloc(op.size, static_cast<int>(op.alignment), nullptr, 0);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(slot), model.Malloc(op.size, op.alignment))
                << "step " << i << ": " << op.size << " bytes aligned " << op.alignment;
            *failures += slot ? 0 : 1;
        }
        if (i % 4096 == 0)
        {
            ASSERT_NO_FATAL_FAILURE(compare(i));
        }
    }
    for (void*& p : live)
        if (p)
        {
            heap.Free(p);
            ASSERT_NO_FATAL_FAILURE(model.Free(reinterpret_cast<uintptr_t>(p)));
            p = nullptr;
        }
    ASSERT_NO_FATAL_FAILURE(compare(ops.size()));
    EXPECT_EQ(model.FreePieces(), 1u);
}
} // namespace heapmodel

// The heap hands out exactly the pieces its placement rule names, checked
// against a slow model of the rule over long scripts: the benchmark's mix of
// small and middle sizes with 16-byte alignment for odd ones, and a mix that
// reaches every kind of bin and alignments up to 128 on a pool small enough to
// run out.
TEST(cDynamicMemAllocator, PlacesEveryPieceWhereTheRuleSays)
{
    using heapmodel::Op;
    struct Script
    {
        const char* name;
        unsigned poolSize;
        unsigned slots;
        int ops;
        bool wide;
    };
    const Script scripts[] = {
        {"mixed small and middle sizes", 16 << 20, 4096, 400000, false},
        {"every bin, running out", 1 << 20, 600, 150000, true},
    };
    for (const Script& s : scripts)
    {
        SCOPED_TRACE(s.name);
        std::mt19937 rng(11);
        std::vector<Op> ops;
        std::vector<bool> live(s.slots, false);
        const unsigned sizes[] = {8, 16, 24, 40, 64, 100, 180, 256, 400, 1000, 3000};
        const unsigned alignments[] = {0, 4, 8, 16, 32, 64, 128};
        for (int i = 0; i < s.ops; ++i)
        {
            const unsigned slot = rng() % s.slots;
            if (live[slot])
                ops.push_back({0, 0, slot});
            else if (!s.wide)
            {
                const unsigned size = sizes[rng() % 11] + rng() % 8;
                ops.push_back({size, (size & 1) ? 16u : 0u, slot});
            }
            else
            {
                const unsigned kind = rng() % 100;
                const unsigned size = kind < 60   ? 1 + rng() % 256
                                      : kind < 85 ? 257 + rng() % 4096
                                      : kind < 97 ? 4353 + rng() % 41000
                                                  : 45000 + rng() % 120000;
                ops.push_back({size, alignments[rng() % 7], slot});
            }
            live[slot] = !live[slot];
        }
        int failures = 0;
        ASSERT_NO_FATAL_FAILURE(heapmodel::PlayBoth(s.poolSize, ops, s.slots, &failures));
        if (s.wide)
        {
            EXPECT_GT(failures, 0) << "the script should run out of memory";
        }
    }
}
