#include "core/cDynamicMemAllocator.h"

#include "core/cMemBlockAllocation.h"
#include "core/cPlatformMalloc.h"
#include "core/cPoison.h"

#include <cstdio>
#include <cstring>

// A tag is addressed by its first word; the piece's data starts two words in.
//   tag[0]  size of the piece below (meaningful while that piece is free)
//   tag[1]  (size << 1) | flags (piece sizes are multiples of 8, so four
//           bits are free for flags)
//   tag[2]  next free piece in the bin (the first data word while in use)
//   tag[3]  previous free piece in the bin, null for the first one (only in
//           bins from kFirstLinkedBin up, see below)
// The next piece's tag begins one word before the end of the data, so a piece
// in use costs one word. An aligned allocation stores (distance << 1) | 1 in
// the first data word and in the word just below the pointer handed out.
//
// The smallest piece has two data words, and its second one is the next tag's
// size-below word, so it has no room for a back link. Such pieces all sit in
// the exact bins below kFirstLinkedBin, which stay singly linked and are
// walked to unlink a piece; every larger piece keeps a back link, so taking
// it out of its bin does not walk.

namespace
{
constexpr uintptr_t kAligned = 1;
constexpr uintptr_t kBelowFree = 2;
constexpr uintptr_t kFree = 4;
// A piece in use that owns a reserve from outside it (an object that outgrew
// the piece reserved for it): only frees of pieces with this flag look for a
// reserve to give back.
constexpr uintptr_t kOwnsReserve = 8;
constexpr uintptr_t kFlagMask = 15;
// Piece sizes are multiples of two words, stored shifted left by one.
static_assert(((2 * sizeof(uintptr_t)) << 1) > kFlagMask, "piece sizes leave no room for four flags");

uintptr_t AlignUp(uintptr_t v, uintptr_t a)
{
    return (v + a - 1) & ~(a - 1);
}

// Free memory is poisoned except for a free piece's first four tag words
// (sizes and bin links) and the size-below word of the tag after it, which
// the heap reads and writes while the piece is free.
void PoisonInterior(const uintptr_t* from, const uintptr_t* to)
{
    if (to > from)
        cPoison(from, static_cast<size_t>(to - from) * sizeof(uintptr_t));
}
void UnpoisonInterior(const uintptr_t* from, const uintptr_t* to)
{
    if (to > from)
        cUnpoison(from, static_cast<size_t>(to - from) * sizeof(uintptr_t));
}

// The calling thread's key in the table of blocks: the address of a byte of
// its own, which no two running threads share; cheaper on every allocation
// than asking the operating system which thread runs.
thread_local char t_threadKey;
const void* CallerKey()
{
    return &t_threadKey;
}
} // namespace

#define TAG_SIZE(t) (((t)[1] & ~kFlagMask) >> 1)
#define TAG_DATA(t) (reinterpret_cast<char*>((t) + 2))
#define TAG_NEXT(t) (reinterpret_cast<Word*>(TAG_DATA(t) + TAG_SIZE(t) - W))
#define TAG_NEXTFREE(t) (reinterpret_cast<Word*>((t)[2]))
#define TAG_PREVFREE(t) (reinterpret_cast<Word*>((t)[3]))

namespace
{
// The bin just above the one of the smallest piece (two words): from here up
// every piece is at least three words long.
constexpr int kFirstLinkedBin = 2 * sizeof(uintptr_t) / 8;
} // namespace

namespace
{
// Both size-class mappings are linear within five ranges of sizes (up to 256,
// 4352, 12544, 45312 bytes, and above). The range is looked up by 256-byte
// step, so a size finds its bin without a chain of unpredictable branches.
struct cBinRange
{
    uintptr_t base;
    uint8_t shift;
    int8_t first;
};
constexpr int kRangeSteps = 45312 / 256 + 1;
constexpr auto kRangeOfStep = [] {
    struct Table
    {
        uint8_t range[kRangeSteps];
    } t{};
    for (int i = 0; i < kRangeSteps; ++i)
    {
        const uintptr_t top = uintptr_t(i + 1) * 256; // the step holds sizes up to here
        t.range[i] = top <= 256 ? 0 : top <= 4352 ? 1 : top <= 12544 ? 2 : top <= 45312 ? 3 : 4;
    }
    return t;
}();
// Pieces and requests of the top range all map to 95: a shift of 63 leaves 0.
constexpr cBinRange kPieceRanges[5] = {{0, 3, -1}, {256, 7, 31}, {4352, 9, 63}, {12544, 11, 79}, {0, 63, 95}};
constexpr cBinRange kRequestRanges[5] = {{0, 3, -1}, {257, 7, 32}, {4353, 9, 64}, {12545, 11, 80}, {0, 63, 95}};

[[gnu::always_inline]] inline int BinOf(uintptr_t s, const cBinRange* ranges)
{
    s = s < 8 ? 8 : s; // sizes below 8 share bin 0
    const uintptr_t step = (s - 1) >> 8;
    const cBinRange& r = ranges[kRangeOfStep.range[step < kRangeSteps ? step : kRangeSteps - 1]];
    return static_cast<int>((s - r.base) >> r.shift) + r.first;
}

// Bins change only at sizes that are multiples of 8, so the heap's own
// sizes (multiples of a word) find their bin in one table read by eighths;
// the table's last entry stands for every larger size (bin 95).
constexpr uintptr_t kEighthsTop = 45312 / 8;
constexpr auto kBinOfEighth = [] {
    struct Table
    {
        uint8_t bin[kEighthsTop + 1];
    } t{};
    for (uintptr_t i = 0; i <= kEighthsTop; ++i)
    {
        const uintptr_t s = i * 8;
        t.bin[i] = static_cast<uint8_t>(s <= 256     ? (s < 8 ? 0 : s / 8 - 1)
                                        : s <= 4352  ? (s - 256) / 128 + 31
                                        : s <= 12544 ? (s - 4352) / 512 + 63
                                                     : (s - 12544) / 2048 + 79);
    }
    return t;
}();
// The bin of a free piece of s bytes, s a multiple of 8.
[[gnu::always_inline]] inline int PieceBinOfWords(uintptr_t s)
{
    const uintptr_t i = s / 8;
    return kBinOfEighth.bin[i < kEighthsTop ? i : kEighthsTop];
}
// The starting bin of a request of a bytes, a a multiple of 8 from 16 up:
// one above the bin of a piece 8 bytes shorter (which, bins being constant
// between multiples of 8, is the bin of the sizes just below the request's
// range), at most 95.
[[gnu::always_inline]] inline int RequestBinOfWords(uintptr_t a)
{
    const int bin = PieceBinOfWords(a - 8) + 1;
    return bin < 95 ? bin : 95;
}

// Sets or clears the mask bit of a bin (0-95).
[[gnu::always_inline]] inline void MarkBin(uint32_t* mask, int bin, bool nonEmpty)
{
    const unsigned b = static_cast<unsigned>(bin);
    if (nonEmpty)
        mask[b / 32] |= 1u << (b % 32);
    else
        mask[b / 32] &= ~(1u << (b % 32));
}
} // namespace

int cDynamicMemAllocator::PieceBin(uintptr_t s)
{
    return BinOf(s, kPieceRanges);
}

int cDynamicMemAllocator::RequestBin(uintptr_t a)
{
    return BinOf(a, kRequestRanges);
}

cDynamicMemAllocator::cDynamicMemAllocator(const char* name, unsigned size, unsigned flags, void* memory)
    : cMemAllocator(name, flags, 1.05f)
{
    if (size != 0)
        AllocPoolMemory(size, memory);
}

cDynamicMemAllocator::~cDynamicMemAllocator()
{
    cPlatformFree(m_reserves, false);
}

void cDynamicMemAllocator::Reset()
{
    cScopedLock lock(*this);
    if (m_size == 0)
        return;
    for (auto& b : m_bins)
        b = nullptr;
    for (auto& firsts : m_sizeFirst)
        for (auto& f : firsts)
            f = nullptr;
    for (int k = 0; k < kSlottedBins; ++k)
    {
        m_sizeMask[k] = 0;
        m_slottedTail[k] = nullptr;
    }
    m_binMask[0] = m_binMask[1] = m_binMask[2] = 0;
    m_usedBytes = 0;
    m_lastAlloc = nullptr;
    m_threadBlockCount = 0;
    m_reserveCount = 0;
    m_outsideOwners = 0;
    m_flags = m_flags & ~kInactive;
    m_unchecked = true;
    if (!m_start)
        return;
    cUnpoison(m_start, m_allocatedSize);
    // One free piece over the whole memory, closed by a tag that is in use.
    const uintptr_t begin = AlignUp(reinterpret_cast<uintptr_t>(m_start), 16);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(m_start) + m_allocatedSize) & ~uintptr_t(15);
    if (end < begin + 4 * W)
        return;
    Word* first = reinterpret_cast<Word*>(begin - W);
    Word* closing = reinterpret_cast<Word*>(end - 2 * W);
    closing[1] = kBelowFree;
    first[1] = 0;
    AddToBin(first, end - begin - 2 * W);
    PoisonInterior(first + 4, closing);
}

unsigned cDynamicMemAllocator::GetRecordSize(const char* start) const
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(start);
    return static_cast<unsigned>(AlignUp(at, 16) - at + 4 * W);
}

unsigned cDynamicMemAllocator::GetUsedSize() const
{
    cScopedLock lock(*this);
    return m_usedBytes;
}

// A piece enters its bin with the piece below it in use (two free pieces
// never lie side by side), so its tag is written whole, not read first.
[[gnu::always_inline]] inline void cDynamicMemAllocator::AddToBin(Word* tag, uintptr_t size)
{
    tag[1] = (size << 1) | kFree;
    const int bin = PieceBinOfWords(size);
    MarkBin(m_binMask, bin, true);
    // Exact bins are stacks; the others are sorted by size, and a piece goes
    // before the first one of equal or larger size.
    Word* prev = nullptr;
    Word* after = m_bins[bin];
    const int k = bin - kFirstSlottedBin;
    if (static_cast<unsigned>(k) < unsigned(kSlottedBins))
    {
        // Before the first piece of this size, else before the first piece
        // of the next larger size present, else at the end.
        const int slot = static_cast<int>(size % 128 / W);
        after = m_sizeFirst[k][slot];
        if (!after)
        {
            const uint32_t larger = m_sizeMask[k] & ~((2u << slot) - 1);
            after = larger ? m_sizeFirst[k][__builtin_ctz(larger)] : nullptr;
        }
        prev = after ? TAG_PREVFREE(after) : m_slottedTail[k];
        m_sizeFirst[k][slot] = tag;
        m_sizeMask[k] |= 1u << slot;
        if (!after)
            m_slottedTail[k] = tag;
    }
    else if (bin >= 32) [[unlikely]]
    {
        while (after && TAG_SIZE(after) < size)
        {
            prev = after;
            after = TAG_NEXTFREE(after);
        }
    }
    // The links are chosen, not branched on: which neighbours a piece has
    // follows the data, and a store with no piece to go to lands in spare.
    Word spare;
    tag[2] = reinterpret_cast<Word>(after);
    *(prev ? &prev[2] : &spare) = reinterpret_cast<Word>(tag);
    m_bins[bin] = prev ? m_bins[bin] : tag;
    if (bin >= kFirstLinkedBin) [[likely]]
    {
        tag[3] = reinterpret_cast<Word>(prev);
        *(after ? &after[3] : &spare) = reinterpret_cast<Word>(tag);
    }
    Word* next = reinterpret_cast<Word*>(TAG_DATA(tag) + size - W);
    next[0] = size;
    next[1] |= kBelowFree;
}

[[gnu::always_inline]] inline void cDynamicMemAllocator::Unlink(Word* tag, uintptr_t size, int bin)
{
    Word* after = TAG_NEXTFREE(tag);
    if (bin >= kFirstLinkedBin) [[likely]]
    {
        Word* prev = TAG_PREVFREE(tag);
        Word spare; // as in AddToBin
        *(prev ? &prev[2] : &spare) = reinterpret_cast<Word>(after);
        m_bins[bin] = prev ? m_bins[bin] : after;
        *(after ? &after[3] : &spare) = reinterpret_cast<Word>(prev);
        const int k = bin - kFirstSlottedBin;
        if (static_cast<unsigned>(k) < unsigned(kSlottedBins))
        {
            const int slot = static_cast<int>(size % 128 / W);
            if (m_sizeFirst[k][slot] == tag)
            {
                // The next piece of the same size, if any, becomes the first.
                Word* same = after && TAG_SIZE(after) == size ? after : nullptr;
                m_sizeFirst[k][slot] = same;
                if (!same)
                    m_sizeMask[k] &= ~(1u << slot);
            }
            if (!after)
                m_slottedTail[k] = prev;
        }
    }
    else
    {
        Word** link = &m_bins[bin];
        while (*link && *link != tag)
            link = reinterpret_cast<Word**>(&(*link)[2]);
        if (*link)
            *link = after;
    }
    if (!m_bins[bin])
        MarkBin(m_binMask, bin, false);
}

void cDynamicMemAllocator::Unlink(Word* tag)
{
    const uintptr_t size = TAG_SIZE(tag);
    Unlink(tag, size, PieceBinOfWords(size));
}

int cDynamicMemAllocator::LowestBinAbove(int bin) const
{
    // Bins 0-63 in one word, 64-95 in another.
    const uint64_t low = uint64_t(m_binMask[0]) | uint64_t(m_binMask[1]) << 32;
    const uint64_t high = m_binMask[2];
    const int from = bin + 1;
    if (from < 64)
    {
        const uint64_t above = low & (~uint64_t(0) << from);
        if (above)
            return __builtin_ctzll(above);
        return high ? 64 + __builtin_ctzll(high) : -1;
    }
    const uint64_t above = from < kBinCount ? high & (~uint64_t(0) << (from - 64)) : 0;
    return above ? 64 + __builtin_ctzll(above) : -1;
}

namespace
{
// Marks a piece taken out of its bin as in use (size bytes, the flag of the
// piece below kept from its old tag word) and answers the user pointer. An
// aligned pointer has its distance from the data start in the first data
// word and in the word below it. The two marks are written either way (at
// the data start they land in the tag word, written last, and in the data
// handed out), so the step costs no branch on where the data lies.
[[gnu::always_inline]] inline uintptr_t HandOut(uintptr_t* piece, uintptr_t size, uintptr_t word, uintptr_t alignment)
{
    const uintptr_t data = reinterpret_cast<uintptr_t>(piece + 2);
    const uintptr_t user = AlignUp(data, alignment);
    const uintptr_t mark = ((user - data) << 1) | 1;
    reinterpret_cast<uintptr_t*>(data)[0] = mark;
    reinterpret_cast<uintptr_t*>(user)[-1] = mark;
    piece[1] = (size << 1) | (word & kBelowFree) | (user != data ? kAligned : 0);
    return user;
}
} // namespace

[[gnu::always_inline]] inline void* cDynamicMemAllocator::MallocData(uintptr_t r, uintptr_t alignment)
{
    if (!m_start)
        return nullptr;
    const uintptr_t a = AlignUp(r, 2 * W);
    const int bin = RequestBinOfWords(a);
    Word* piece;
    int pieceBin = bin;
    if (bin < 31 && m_bins[bin])
    {
        // Every piece of an exact bin (bin 31 also holds larger ones) is a
        // bytes long, too short to split: the next tag is known before the
        // piece's own tag is read, so the two reads overlap.
        piece = m_bins[bin];
        char* const data = TAG_DATA(piece);
        Word* const next = reinterpret_cast<Word*>(data + a - W);
        Word* const after = TAG_NEXTFREE(piece);
        const Word word = piece[1];
        next[1] &= ~kBelowFree;
        m_bins[bin] = after;
        if (!after)
            MarkBin(m_binMask, bin, false);
        else if (bin >= kFirstLinkedBin)
            after[3] = 0;
        m_unchecked = true;
        UnpoisonInterior(piece + 4, next);
        m_lastAlloc = piece;
        m_usedBytes += static_cast<unsigned>(a + W);
        return reinterpret_cast<void*>(HandOut(piece, a, word, alignment));
    }
    if (bin == 31 && m_bins[bin])
    {
        piece = m_bins[bin];
    }
    else
    {
        // Consecutive allocations come from adjacent memory when they can.
        piece = nullptr;
        if (m_lastAlloc)
        {
            Word* next = TAG_NEXT(m_lastAlloc);
            if ((next[1] & kFree) && TAG_SIZE(next) >= a)
            {
                piece = next;
                pieceBin = PieceBinOfWords(TAG_SIZE(next));
            }
        }
        if (!piece)
        {
            // The starting bin, else the lowest non-empty bin above it. Every
            // piece of these is large enough and the first is the one taken,
            // except in the open top bin, whose first fitting piece is.
            if (!m_bins[bin])
            {
                pieceBin = LowestBinAbove(bin);
                if (pieceBin < 0)
                    return nullptr;
            }
            piece = m_bins[pieceBin];
            if (pieceBin == kBinCount - 1)
            {
                while (piece && TAG_SIZE(piece) < a)
                    piece = TAG_NEXTFREE(piece);
                if (!piece)
                    return nullptr;
            }
        }
    }
    // The tag words are read once and written once: reading a word back
    // after the stores into the neighbours' links would wait for those.
    const Word word = piece[1];
    uintptr_t size = (word & ~kFlagMask) >> 1;
    Unlink(piece, size, pieceBin);
    m_unchecked = true;
    char* const data = TAG_DATA(piece);
    if (size >= a + 3 * W)
    {
        // The data handed out and the tag words of the rest become usable;
        // the rest's interior stays poisoned. The rest lies above the piece
        // handed out, so that piece's next tag is the rest's own.
        UnpoisonInterior(piece + 4, piece + 5 + a / W);
        AddToBin(reinterpret_cast<Word*>(data + a - W), size - a - W);
        size = a;
    }
    else
    {
        Word* next = reinterpret_cast<Word*>(data + size - W);
        UnpoisonInterior(piece + 4, next);
        next[1] &= ~kBelowFree;
    }
    m_lastAlloc = piece;
    m_usedBytes += static_cast<unsigned>(size + W);
    return reinterpret_cast<void*>(HandOut(piece, size, word, alignment));
}

void* cDynamicMemAllocator::Carve(cMemBlockAllocation* block, uintptr_t size, uintptr_t r, uintptr_t alignment)
{
    if (!block->m_carve)
    {
        // A measuring block: ordinary pieces, counted as they would be carved.
        void* p = MallocData(r, alignment);
        if (p)
            block->m_offset += static_cast<unsigned>(r);
        return p;
    }
    // Carve only inside what the block reserved. Reserves are sizes recorded
    // by the data, measured where pointers were 4 bytes, so an object can
    // outgrow its reserve here: what does not fit gets an ordinary piece,
    // which its owner frees as usual.
    if (!block->m_memory || uint64_t(block->m_offset) + r > block->m_capacity)
    {
        void* p = MallocData(r, alignment);
        // Nothing carved yet from a reserve (blocks over given memory have
        // none): this is the object made first, which owns the reserve.
        if (block->m_offset == 0 && block->m_capacity != 0 && p) [[unlikely]]
            ClaimReserve(block, p);
        return p;
    }
    const uintptr_t at = AlignUp(reinterpret_cast<uintptr_t>(block->m_memory) + block->m_offset, alignment);
    block->m_offset += static_cast<unsigned>(r);
    cUnpoison(reinterpret_cast<void*>(at), size);
    return reinterpret_cast<void*>(at);
}

void* cDynamicMemAllocator::Malloc(unsigned size, int alignment, const char*, int)
{
    if (size == 0)
        return nullptr;
    const uintptr_t align = alignment <= int(W) ? W : static_cast<uintptr_t>(alignment);
    const uintptr_t r = AlignUp(size, W) + align - W;
    cScopedLock lock(*this);
    if (m_threadBlockCount != 0)
    {
        cMemBlockAllocation* block = CallerBlock();
        if (block && block->m_stopCount == 0)
            return Carve(block, size, r, align);
    }
    return MallocData(r, align);
}

[[gnu::always_inline]] inline void cDynamicMemAllocator::FreeData(void* p, const cMemBlockAllocation* callerBlock)
{
    Word* const user = static_cast<Word*>(p);
    // A pointer into free memory was freed before (it may since have merged
    // into a neighbour).
    if (cIsPoisoned(user - 1))
        return;
    const Word below = user[-1];
    // Aligned (bit 0 set): the word holds the distance from the data start.
    char* data = static_cast<char*>(p) - ((below >> 1) & (0 - (below & 1)));
    Word* tag = reinterpret_cast<Word*>(data) - 2;
    if (cIsPoisoned(tag + 1))
        return;
    Word word = tag[1];
    if (word & (kFree | kOwnsReserve)) [[unlikely]]
    {
        if (word & kFree)
            return; // already free: a second free would corrupt the bins
        // The piece owns a reserve from outside. Letting the reserve go may
        // free a neighbour, which changes this piece's tag: read it again.
        LetReserveGo(p, callerBlock);
        word = tag[1];
    }
    Word* const freed = tag;
    uintptr_t size = (word & ~kFlagMask) >> 1;
    m_lastAlloc = nullptr;
    m_unchecked = true;
    m_usedBytes -= static_cast<unsigned>(size + W);
    // The newly free memory ends at the next tag, or inside the next piece's
    // tag words when that piece joins (its interior is poisoned already).
    Word* next = TAG_NEXT(tag);
    Word* newlyFreeEnd = next;
    // The tag of a free piece below is read after the next tag's; ask for it
    // now, so that the two misses overlap.
    if (word & kBelowFree)
        __builtin_prefetch(reinterpret_cast<char*>(tag) - tag[0] - W);
    const Word nextWord = next[1];
    if (nextWord & kFree) [[unlikely]]
    {
        const uintptr_t nextSize = (nextWord & ~kFlagMask) >> 1;
        Unlink(next, nextSize, PieceBinOfWords(nextSize));
        size += nextSize + W;
        Word* const after = TAG_NEXT(next);
        newlyFreeEnd = next + 4 < after ? next + 4 : after;
    }
    if (word & kBelowFree) [[unlikely]]
    {
        // The size-below word is the free piece's own size.
        const uintptr_t belowSize = tag[0];
        Word* low = reinterpret_cast<Word*>(reinterpret_cast<char*>(tag) - belowSize - W);
        Unlink(low, belowSize, PieceBinOfWords(belowSize));
        size += belowSize + W;
        // The tag stays behind inside the merged piece, marked free, so that
        // a second free of this piece is still seen as one.
        tag[1] = word | kFree;
        tag = low;
    }
    AddToBin(tag, size);
    PoisonInterior(freed > tag + 4 ? freed : tag + 4, newlyFreeEnd);
}

void cDynamicMemAllocator::LetReserveGo(const void* p, const cMemBlockAllocation* callerBlock)
{
    const uint32_t owner = OffsetOf(reinterpret_cast<uintptr_t>(p));
    for (int i = 0; i < m_reserveCount; ++i)
    {
        const cReserve& reserve = m_reserves[i];
        if (reserve.owner != owner)
            continue;
        if (callerBlock && reinterpret_cast<uintptr_t>(callerBlock->m_memory) == reserve.lo)
        {
            // The owner goes while a block over its reserve is active (its
            // own making failed, or it is deleted inside a block over the
            // reserve): the reserve is that block's, or its maker's, to give
            // back through its start.
            Disown(i);
        }
        else
            ReleaseReserve(i);
        return;
    }
    TagOf(p)[1] &= ~kOwnsReserve; // no reserve names it (not reached)
}

void cDynamicMemAllocator::Disown(int i)
{
    cReserve& reserve = m_reserves[i];
    TagOf(reinterpret_cast<char*>(m_start) + reserve.owner)[1] &= ~kOwnsReserve;
    reserve.owner = OffsetOf(reserve.lo);
    --m_outsideOwners;
    m_unchecked = true;
}

cDynamicMemAllocator::Word* cDynamicMemAllocator::TagOf(const void* p)
{
    const Word below = reinterpret_cast<const Word*>(p)[-1];
    const char* data = static_cast<const char*>(p);
    if (below & 1)
        data -= below >> 1;
    return reinterpret_cast<Word*>(const_cast<char*>(data)) - 2;
}

uintptr_t cDynamicMemAllocator::GetPieceSize(const void* p)
{
    const Word* tag = TagOf(p);
    return TAG_SIZE(tag);
}

void cDynamicMemAllocator::Free(void* p)
{
    if (!p)
        return;
    cScopedLock lock(*this);
    if (!Contains(p))
        return;
    if ((m_threadBlockCount | m_reserveCount) == 0) [[likely]]
    {
        FreeData(p);
        return;
    }
    const cMemBlockAllocation* block = m_threadBlockCount != 0 ? CallerBlock() : nullptr;
    if (block && block->m_carve && block->m_memory)
    {
        // Frees inside the piece of the caller's block (from its tag to the
        // next tag) are ignored.
        const char* mem = block->m_memory;
        const Word below = reinterpret_cast<const Word*>(mem)[-1];
        const char* data = (below & 1) ? mem - (below >> 1) : mem;
        const char* lo = data - 2 * W;
        const char* hi = data + GetPieceSize(mem) - W;
        if (static_cast<char*>(p) >= lo && static_cast<char*>(p) < hi)
            return;
    }
    if (m_reserveCount != 0)
    {
        const int i = FindReserve(p);
        if (i >= 0)
        {
            // Inside a live reserved piece: ignored, unless it is the
            // piece's owner, with which the whole piece goes.
            if (OffsetOf(reinterpret_cast<uintptr_t>(p)) == m_reserves[i].owner)
                ReleaseReserve(i);
            return;
        }
    }
    FreeData(p, block);
}

void cDynamicMemAllocator::ClaimReserve(const cMemBlockAllocation* block, void* p)
{
    const int i = FindReserve(block->m_memory);
    if (i < 0 || m_reserves[i].owner != OffsetOf(m_reserves[i].lo))
        return;
    m_reserves[i].owner = OffsetOf(reinterpret_cast<uintptr_t>(p));
    ++m_outsideOwners;
    TagOf(p)[1] |= kOwnsReserve;
    m_unchecked = true;
}

cDynamicMemAllocator::cThreadBlock* cDynamicMemAllocator::FindThreadBlock(const void* thread)
{
    for (int i = 0; i < m_threadBlockCount; ++i)
        if (m_threadBlocks[i].thread == thread)
            return &m_threadBlocks[i];
    return nullptr;
}

cMemBlockAllocation* cDynamicMemAllocator::CallerBlock()
{
    const cThreadBlock* entry = FindThreadBlock(CallerKey());
    return entry ? entry->block : nullptr;
}

int cDynamicMemAllocator::ReservesUpTo(uintptr_t v) const
{
    if (m_reserveCount == 0)
        return 0;
    // Halving without branches on the data: frees land anywhere, so the
    // comparisons would not be predicted.
    const cReserve* base = m_reserves;
    int n = m_reserveCount;
    while (n > 1)
    {
        const int half = n / 2;
        base = base[half].lo <= v ? base + half : base;
        n -= half;
    }
    return static_cast<int>(base - m_reserves) + (base->lo <= v ? 1 : 0);
}

int cDynamicMemAllocator::FindReserve(const void* p) const
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(p);
    const int n = ReservesUpTo(v);
    return n > 0 && v - m_reserves[n - 1].lo < m_reserves[n - 1].size ? n - 1 : -1;
}

void cDynamicMemAllocator::Reserve(cMemBlockAllocation* block)
{
    const unsigned size = block->m_offset;
    // The extra word covers the step from the data start up to 16.
    char* memory = static_cast<char*>(MallocData(AlignUp(size, W) + 16 - W, 16));
    if (memory && m_reserveCount == m_reserveCapacity)
    {
        const int capacity = m_reserveCapacity ? 2 * m_reserveCapacity : 64;
        auto* grown = static_cast<cReserve*>(cPlatformMalloc(sizeof(cReserve) * static_cast<size_t>(capacity), 16, false));
        if (grown)
        {
            if (m_reserveCount)
                std::memcpy(grown, m_reserves, sizeof(cReserve) * static_cast<size_t>(m_reserveCount));
            cPlatformFree(m_reserves, false);
            m_reserves = grown;
            m_reserveCapacity = capacity;
        }
        else
        {
            // No room to remember the piece: the block reserves nothing.
            FreeData(memory);
            memory = nullptr;
        }
    }
    block->m_memory = memory;
    block->m_capacity = memory ? size : 0;
    if (!memory)
        return;
    const uintptr_t lo = reinterpret_cast<uintptr_t>(memory);
    const int i = ReservesUpTo(lo);
    std::memmove(&m_reserves[i + 1], &m_reserves[i], sizeof(cReserve) * static_cast<size_t>(m_reserveCount - i));
    m_reserves[i] = {lo, size, OffsetOf(lo)};
    ++m_reserveCount;
    cPoison(memory, size);
}

void cDynamicMemAllocator::ReleaseReserve(int i)
{
    if (m_reserves[i].owner != OffsetOf(m_reserves[i].lo))
        Disown(i);
    const cReserve reserve = m_reserves[i];
    std::memmove(&m_reserves[i], &m_reserves[i + 1], sizeof(cReserve) * static_cast<size_t>(m_reserveCount - i - 1));
    --m_reserveCount;
    cUnpoison(reinterpret_cast<void*>(reserve.lo), reserve.size);
    FreeData(reinterpret_cast<void*>(reserve.lo));
}

int cDynamicMemAllocator::GetReserveCount() const
{
    cScopedLock lock(*this);
    return m_reserveCount;
}

cMemBlockAllocation* cDynamicMemAllocator::BeginBlock(cMemBlockAllocation* block)
{
    cScopedLock lock(*this);
    const void* self = CallerKey();
    cThreadBlock* entry = FindThreadBlock(self);
    if (!entry)
    {
        if (m_threadBlockCount == kMaxBlockThreads)
            return nullptr; // the block stays inactive
        entry = &m_threadBlocks[m_threadBlockCount++];
        *entry = {self, nullptr};
    }
    if (block->m_carve && !block->m_ownsMemory && block->m_offset != 0)
        Reserve(block);
    block->m_offset = 0;
    cMemBlockAllocation* previous = entry->block;
    entry->block = block;
    return previous;
}

void cDynamicMemAllocator::EndBlock(cMemBlockAllocation* block, cMemBlockAllocation* previous)
{
    cScopedLock lock(*this);
    cThreadBlock* entry = m_threadBlockCount ? FindThreadBlock(CallerKey()) : nullptr;
    if (!entry || entry->block != block)
        return;
    char* memory = block->m_memory;
    if (block->m_carve && block->m_ownsMemory && memory && Contains(memory))
    {
        // A block over an object's memory gives the piece back. A reserved
        // piece goes whole; memory carved inside one is ignored like any
        // other free there.
        const int i = m_reserveCount ? FindReserve(memory) : -1;
        if (i < 0)
            FreeData(memory, block);
        else if (m_reserves[i].lo == reinterpret_cast<uintptr_t>(memory))
            ReleaseReserve(i);
    }
    else if (block->m_offset == 0 && block->m_capacity != 0 && m_outsideOwners != 0) [[unlikely]]
    {
        // Nothing was carved from the block's reserve: an object made first
        // outside it holds nothing there, and the empty reserve is its
        // maker's to give back through its start.
        const int i = FindReserve(memory);
        if (i >= 0 && m_reserves[i].owner != OffsetOf(m_reserves[i].lo))
            Disown(i);
    }
    entry->block = previous;
    if (!previous)
        *entry = m_threadBlocks[--m_threadBlockCount];
}

void cDynamicMemAllocator::StopBlock(bool stop)
{
    cScopedLock lock(*this);
    // Only the owner's allocations run in its block, so only the owner suspends it.
    if (cMemBlockAllocation* block = m_threadBlockCount ? CallerBlock() : nullptr)
        block->m_stopCount += stop ? 1 : -1;
}

unsigned cDynamicMemAllocator::CountFreePieces(uintptr_t* largest) const
{
    cScopedLock lock(*this);
    unsigned count = 0;
    uintptr_t big = 0;
    for (Word* head : m_bins)
    {
        for (Word* t = head; t; t = TAG_NEXTFREE(t))
        {
            ++count;
            if (TAG_SIZE(t) > big)
                big = TAG_SIZE(t);
        }
    }
    if (largest)
        *largest = big;
    return count;
}

bool cDynamicMemAllocator::CheckHeap(char* fault, size_t capacity) const
{
    cScopedLock lock(*this);
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_start);
    auto fail = [&](const char* what, const void* at, uintptr_t value) {
        if (capacity)
            std::snprintf(fault, capacity, "%s (piece at offset %zu, value %zu)", what,
                          static_cast<size_t>(reinterpret_cast<uintptr_t>(at) - base), static_cast<size_t>(value));
        return false;
    };
    if (!m_start || m_size == 0)
        return true;
    const uintptr_t begin = AlignUp(base, 16);
    const uintptr_t end = (base + m_allocatedSize) & ~uintptr_t(15);
    if (end < begin + 4 * W)
        return true;
    Word* const first = reinterpret_cast<Word*>(begin - W);
    Word* const closing = reinterpret_cast<Word*>(end - 2 * W);

    // Every piece, in address order.
    unsigned used = 0;
    unsigned freePieces = 0;
    int marked = 0; // pieces flagged as owners of a reserve from outside
    bool belowFree = false;
    uintptr_t belowSize = 0;
    for (Word* tag = first;; tag = TAG_NEXT(tag))
    {
        if (((tag[1] & kBelowFree) != 0) != belowFree)
            return fail("the flag of the piece below is wrong", tag, tag[1]);
        if (belowFree && tag[0] != belowSize)
            return fail("the size-below word is wrong", tag, tag[0]);
        if (tag == closing)
        {
            if (TAG_SIZE(tag) != 0 || (tag[1] & kFree))
                return fail("the closing tag is broken", tag, tag[1]);
            break;
        }
        const uintptr_t size = TAG_SIZE(tag);
        if (size < 2 * W || size % W != 0 || TAG_NEXT(tag) > closing)
            return fail("a piece has a bad size", tag, size);
        const bool isFree = (tag[1] & kFree) != 0;
        if (isFree && belowFree)
            return fail("two free pieces lie side by side", tag, size);
        if (isFree && (tag[1] & kAligned))
            return fail("a free piece is marked aligned", tag, tag[1]);
        if (isFree && (tag[1] & kOwnsReserve))
            return fail("a free piece is marked as a reserve's owner", tag, tag[1]);
        marked += (tag[1] & kOwnsReserve) ? 1 : 0;
        if (isFree)
            ++freePieces;
        else
            used += static_cast<unsigned>(size + W);
        belowFree = isFree;
        belowSize = size;
    }
    if (used != m_usedBytes)
        return fail("the used count differs from the pieces in use", first, m_usedBytes);

    // Every bin.
    unsigned binned = 0;
    for (int b = 0; b < kBinCount; ++b)
    {
        const bool masked = (m_binMask[b / 32] >> (b % 32)) & 1;
        if (masked != (m_bins[b] != nullptr))
            return fail("a bin's mask bit is wrong", m_bins[b] ? m_bins[b] : first, static_cast<uintptr_t>(b));
        const int k = b - kFirstSlottedBin;
        const bool slotted = k >= 0 && k < kSlottedBins;
        uint32_t sizesSeen = 0;
        Word* prev = nullptr;
        for (Word* t = m_bins[b]; t; t = TAG_NEXTFREE(t))
        {
            const uintptr_t at = reinterpret_cast<uintptr_t>(t);
            if (at < reinterpret_cast<uintptr_t>(first) || at >= reinterpret_cast<uintptr_t>(closing) ||
                (at - reinterpret_cast<uintptr_t>(first)) % W != 0)
                return fail("a bin links outside the memory", first, at - base);
            if (++binned > freePieces)
                return fail("the bins hold more pieces than are free", t, static_cast<uintptr_t>(b));
            const uintptr_t size = TAG_SIZE(t);
            if (!(t[1] & kFree) || PieceBin(size) != b)
                return fail("a bin holds a piece that does not belong there", t, static_cast<uintptr_t>(b));
            if (b >= 32 && prev && TAG_SIZE(prev) > size)
                return fail("a sorted bin is out of order", t, static_cast<uintptr_t>(b));
            if (b >= kFirstLinkedBin && TAG_PREVFREE(t) != prev)
                return fail("a back link is wrong", t, static_cast<uintptr_t>(b));
            if (slotted && (!prev || TAG_SIZE(prev) != size))
            {
                const int slot = static_cast<int>(size % 128 / W);
                if (m_sizeFirst[k][slot] != t)
                    return fail("the first piece of a size is wrong", t, static_cast<uintptr_t>(b));
                sizesSeen |= 1u << slot;
            }
            prev = t;
        }
        if (slotted && (m_sizeMask[k] != sizesSeen || m_slottedTail[k] != prev))
            return fail("a sorted bin's sizes or last piece are wrong", prev ? prev : first, static_cast<uintptr_t>(b));
    }
    if (binned != freePieces)
        return fail("free pieces are missing from the bins", first, freePieces - binned);

    // Reserved pieces: in order, apart, inside the memory; owners from
    // outside counted, lying outside, and marked as owners in their tags
    // (and no other piece marked).
    int outsideOwners = 0;
    for (int i = 0; i < m_reserveCount; ++i)
    {
        const cReserve& r = m_reserves[i];
        const uintptr_t hi = r.lo + r.size;
        const bool overlaps = i > 0 && m_reserves[i - 1].lo + m_reserves[i - 1].size > r.lo;
        if (r.size == 0 || r.lo < begin || hi > end || overlaps)
            return fail("the reserved pieces are out of order", reinterpret_cast<const void*>(r.lo), r.size);
        const uintptr_t owner = base + r.owner;
        if (owner != r.lo)
        {
            ++outsideOwners;
            if (owner >= r.lo && owner < hi)
                return fail("a reserve's owner from outside lies inside it", reinterpret_cast<const void*>(r.lo),
                            owner - r.lo);
            const bool readable = owner >= begin + W && owner < end && owner % W == 0 &&
                                  !cIsPoisoned(reinterpret_cast<const Word*>(owner) - 1);
            const Word* tag = readable ? TagOf(reinterpret_cast<const void*>(owner)) : nullptr;
            if (!tag || tag < first || tag >= closing || reinterpret_cast<uintptr_t>(tag) % W != 0 ||
                cIsPoisoned(tag + 1) || (tag[1] & (kFree | kOwnsReserve)) != kOwnsReserve)
                return fail("a reserve's owner from outside is not a piece marked as its owner",
                            reinterpret_cast<const void*>(r.lo), owner - base);
        }
    }
    if (marked != outsideOwners)
        return fail("pieces are marked as owners of reserves that no reserve names", first,
                    static_cast<uintptr_t>(marked));
    if (outsideOwners != m_outsideOwners)
        return fail("the count of reserves owned from outside is wrong", first,
                    static_cast<uintptr_t>(m_outsideOwners));
    return true;
}
