#include "core/cDynamicMemAllocator.h"

#include "core/cMemBlockAllocation.h"

// A tag is addressed by its first word; the piece's data starts two words in.
//   tag[0]  size of the piece below (meaningful while that piece is free)
//   tag[1]  (size << 1) | flags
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
constexpr uintptr_t kFlagMask = 7;

uintptr_t AlignUp(uintptr_t v, uintptr_t a)
{
    return (v + a - 1) & ~(a - 1);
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

int cDynamicMemAllocator::PieceBin(uintptr_t s)
{
    if (s <= 256)
        return s < 8 ? 0 : static_cast<int>(s / 8 - 1);
    if (s <= 4352)
        return static_cast<int>((s - 256) / 128 + 31);
    if (s <= 12544)
        return static_cast<int>((s - 4352) / 512 + 63);
    if (s <= 45312)
        return static_cast<int>((s - 12544) / 2048 + 79);
    return 95;
}

int cDynamicMemAllocator::RequestBin(uintptr_t a)
{
    if (a <= 256)
        return a < 8 ? 0 : static_cast<int>(a / 8 - 1);
    if (a <= 4352)
        return static_cast<int>((a - 257) / 128 + 32);
    if (a <= 12544)
        return static_cast<int>((a - 4353) / 512 + 64);
    if (a <= 45312)
        return static_cast<int>((a - 12545) / 2048 + 80);
    return 95;
}

cDynamicMemAllocator::cDynamicMemAllocator(const char* name, unsigned size, unsigned flags, void* memory)
    : cMemAllocator(name, flags, 1.05f)
{
    if (size != 0)
        AllocPoolMemory(size, memory);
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
    m_block = nullptr;
    m_blockThread = nullptr;
    m_flags &= ~kInactive;
    if (!m_start)
        return;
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
}

unsigned cDynamicMemAllocator::GetUsedSize() const
{
    cScopedLock lock(*this);
    return m_usedBytes;
}

bool cDynamicMemAllocator::BlockActiveForCaller() const
{
    return m_block && (m_blockThread == nullptr || m_blockThread == OSGetCurrentThread());
}

void cDynamicMemAllocator::AddToBin(Word* tag, uintptr_t size)
{
    tag[1] = (size << 1) | (tag[1] & kBelowFree) | kFree;
    const int bin = PieceBin(size);
    m_binMask[bin / 32] |= 1u << (bin % 32);
    // Exact bins are stacks; the others are sorted by size, and a piece goes
    // before the first one of equal or larger size.
    Word* prev = nullptr;
    Word* after = m_bins[bin];
    const int k = bin - kFirstSlottedBin;
    if (k >= 0 && k < kSlottedBins)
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
    else if (bin >= 32)
    {
        while (after && TAG_SIZE(after) < size)
        {
            prev = after;
            after = TAG_NEXTFREE(after);
        }
    }
    tag[2] = reinterpret_cast<Word>(after);
    if (prev)
        prev[2] = reinterpret_cast<Word>(tag);
    else
        m_bins[bin] = tag;
    if (bin >= kFirstLinkedBin)
    {
        tag[3] = reinterpret_cast<Word>(prev);
        if (after)
            after[3] = reinterpret_cast<Word>(tag);
    }
    Word* next = TAG_NEXT(tag);
    next[0] = size;
    next[1] |= kBelowFree;
}

void cDynamicMemAllocator::Unlink(Word* tag)
{
    const uintptr_t size = TAG_SIZE(tag);
    const int bin = PieceBin(size);
    Word* after = TAG_NEXTFREE(tag);
    if (bin >= kFirstLinkedBin)
    {
        Word* prev = TAG_PREVFREE(tag);
        if (prev)
            prev[2] = reinterpret_cast<Word>(after);
        else
            m_bins[bin] = after;
        if (after)
            after[3] = reinterpret_cast<Word>(prev);
        const int k = bin - kFirstSlottedBin;
        if (k >= 0 && k < kSlottedBins)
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
        m_binMask[bin / 32] &= ~(1u << (bin % 32));
}

void* cDynamicMemAllocator::MallocData(uintptr_t r, uintptr_t alignment)
{
    if (!m_start)
        return nullptr;
    const uintptr_t a = AlignUp(r, 2 * W);
    const int bin = RequestBin(a);
    Word* piece = nullptr;
    if (bin < 32 && m_bins[bin])
    {
        piece = m_bins[bin];
    }
    else
    {
        // Consecutive allocations come from adjacent memory when they can.
        if (m_lastAlloc)
        {
            Word* next = TAG_NEXT(m_lastAlloc);
            if ((next[1] & kFree) && TAG_SIZE(next) >= a)
                piece = next;
        }
        if (!piece)
        {
            int b = bin;
            if (!m_bins[b])
            {
                b = -1;
                for (int i = bin + 1; i < kBinCount; ++i)
                {
                    const uint32_t word = m_binMask[i / 32] >> (i % 32);
                    if (word == 0)
                    {
                        i = (i / 32 + 1) * 32 - 1; // rest of this mask word is empty
                        continue;
                    }
                    i += __builtin_ctz(word);
                    b = i;
                    break;
                }
                if (b < 0)
                    return nullptr;
            }
            for (Word* t = m_bins[b]; t; t = TAG_NEXTFREE(t))
            {
                if (TAG_SIZE(t) >= a)
                {
                    piece = t;
                    break;
                }
            }
            if (!piece)
                return nullptr;
        }
    }
    Unlink(piece);
    uintptr_t size = TAG_SIZE(piece);
    if (size >= a + 3 * W)
    {
        piece[1] = (a << 1) | (piece[1] & kFlagMask);
        Word* rest = TAG_NEXT(piece);
        rest[1] = 0;
        AddToBin(rest, size - a - W);
        size = a;
    }
    piece[1] &= ~(kFree | kAligned);
    TAG_NEXT(piece)[1] &= ~kBelowFree;
    const uintptr_t data = reinterpret_cast<uintptr_t>(TAG_DATA(piece));
    const uintptr_t user = AlignUp(data, alignment);
    if (user != data)
    {
        const Word mark = ((user - data) << 1) | 1;
        piece[1] |= kAligned;
        reinterpret_cast<Word*>(data)[0] = mark;
        reinterpret_cast<Word*>(user)[-1] = mark;
    }
    m_lastAlloc = piece;
    m_usedBytes += static_cast<unsigned>(size + W);
    return reinterpret_cast<void*>(user);
}

void* cDynamicMemAllocator::Malloc(unsigned size, int alignment, const char*, int)
{
    if (size == 0)
        return nullptr;
    const uintptr_t align = alignment <= int(W) ? W : static_cast<uintptr_t>(alignment);
    const uintptr_t r = AlignUp(size, W) + align - W;
    cScopedLock lock(*this);
    if (BlockActiveForCaller() && m_block->m_stopCount == 0)
    {
        cMemBlockAllocation* block = m_block;
        if (block->m_carve)
        {
            // Carve only inside what the block reserved. Reserves are sizes
            // recorded by the data, measured where pointers were 4 bytes, so
            // an object can outgrow its reserve here: what does not fit gets
            // an ordinary piece, which its owner frees as usual.
            if (!block->m_memory || uint64_t(block->m_offset) + r > block->m_capacity)
                return MallocData(r, align);
            const uintptr_t at = AlignUp(reinterpret_cast<uintptr_t>(block->m_memory) + block->m_offset, align);
            block->m_offset += static_cast<unsigned>(r);
            return reinterpret_cast<void*>(at);
        }
        void* p = MallocData(r, align);
        if (p)
            block->m_offset += static_cast<unsigned>(r);
        return p;
    }
    return MallocData(r, align);
}

void cDynamicMemAllocator::FreeData(void* p)
{
    const Word below = reinterpret_cast<Word*>(p)[-1];
    char* data = static_cast<char*>(p);
    if (below & 1)
        data -= below >> 1;
    Word* tag = reinterpret_cast<Word*>(data) - 2;
    if (tag[1] & kFree)
        return; // already free: a second free would corrupt the bins
    uintptr_t size = TAG_SIZE(tag);
    m_lastAlloc = nullptr;
    m_usedBytes -= static_cast<unsigned>(size + W);
    Word* next = TAG_NEXT(tag);
    if (next[1] & kFree)
    {
        Unlink(next);
        size += TAG_SIZE(next) + W;
    }
    if (tag[1] & kBelowFree)
    {
        const uintptr_t belowSize = tag[0];
        Word* low = reinterpret_cast<Word*>(reinterpret_cast<char*>(tag) - belowSize - W);
        Unlink(low);
        size += belowSize + W;
        tag = low;
    }
    AddToBin(tag, size);
}

uintptr_t cDynamicMemAllocator::GetPieceSize(const void* p)
{
    const Word below = reinterpret_cast<const Word*>(p)[-1];
    const char* data = static_cast<const char*>(p);
    if (below & 1)
        data -= below >> 1;
    const Word* tag = reinterpret_cast<const Word*>(data) - 2;
    return TAG_SIZE(tag);
}

void cDynamicMemAllocator::Free(void* p)
{
    if (!p)
        return;
    cScopedLock lock(*this);
    if (!Contains(p))
        return;
    if (BlockActiveForCaller() && m_block->m_carve && m_block->m_memory)
    {
        // Frees inside the block's own piece (from its tag to the next tag) are ignored.
        const char* mem = m_block->m_memory;
        const Word below = reinterpret_cast<const Word*>(mem)[-1];
        const char* data = (below & 1) ? mem - (below >> 1) : mem;
        const char* lo = data - 2 * W;
        const char* hi = data + GetPieceSize(mem) - W;
        if (static_cast<char*>(p) >= lo && static_cast<char*>(p) < hi)
            return;
    }
    FreeData(p);
}

cMemBlockAllocation* cDynamicMemAllocator::BeginBlock(cMemBlockAllocation* block)
{
    cScopedLock lock(*this);
    OSThread* self = OSGetCurrentThread();
    if (m_block && m_blockThread != self)
        return nullptr;
    if (block->m_carve && !block->m_ownsMemory && block->m_offset != 0)
    {
        const unsigned size = block->m_offset;
        // The extra word covers the step from the data start up to 16.
        block->m_memory = static_cast<char*>(MallocData(AlignUp(size, W) + 16 - W, 16));
        block->m_capacity = block->m_memory ? size : 0;
    }
    block->m_offset = 0;
    cMemBlockAllocation* previous = m_block;
    m_block = block;
    m_blockThread = self;
    return previous;
}

void cDynamicMemAllocator::EndBlock(cMemBlockAllocation* block, cMemBlockAllocation* previous)
{
    cScopedLock lock(*this);
    if (!m_block || m_block != block || m_blockThread != OSGetCurrentThread())
        return;
    if (block->m_carve && block->m_ownsMemory && block->m_memory && Contains(block->m_memory))
        FreeData(block->m_memory);
    m_block = previous;
    if (!previous)
        m_blockThread = nullptr;
}

void cDynamicMemAllocator::StopBlock(bool stop)
{
    cScopedLock lock(*this);
    // Only the owner's allocations run in the block, so only the owner suspends it.
    if (!m_block || m_blockThread != OSGetCurrentThread())
        return;
    m_block->m_stopCount += stop ? 1 : -1;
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
