#pragma once
// Segregated-fit heap with boundary tags, for memory whose objects come and
// go. Every piece carries a tag of three pointer-sized words (size of the
// piece below, own size with flags, next free piece); a piece in use costs one
// word. Free pieces sit in 96 size-class bins: bins 0-31 are exact classes
// kept as stacks, bins 32-95 are kept sorted by size. Free pieces of three
// words or more also link back to the piece before them in their bin, so
// that one is taken out of its bin without a walk.
//
// Block allocations (cMemBlockAllocation) belong to the thread that began
// them: each thread has its own active block, so threads never keep each
// other from carving. A reserved piece (the memory a block reserved for an
// object and everything it allocates while it is made) lives on after its
// block; every free of a pointer inside a live reserved piece is ignored,
// whichever thread makes it, and the piece goes back whole when its owner is
// freed, or when a block over it ends. The owner is the first allocation
// made in the block: carved at the piece's start, or an ordinary piece
// outside it when the object outgrew what was reserved (then whatever is
// carved at the start is one of its parts, whose free is ignored like any
// other part's). A reserve that nothing was carved from when its block ends
// is owned by its start, so its maker gives it back by freeing that.
//
// Free memory (outside the tag words) is poisoned for the sanitizer, as is
// the part of a reserve that nothing was carved from yet.
#include "core/cMemAllocator.h"

#include <cstdint>

class cDynamicMemAllocator : public cMemAllocator
{
public:
    static constexpr int kBinCount = 96;
    // Threads that can hold blocks on one allocator at the same time; a
    // block begun by a thread beyond these stays inactive (its allocations
    // are ordinary pieces).
    static constexpr int kMaxBlockThreads = 16;

    cDynamicMemAllocator(const char* name, unsigned size, unsigned flags, void* memory);
    ~cDynamicMemAllocator() override;

    void Reset() override;
    unsigned GetUsedSize() const override;
    // size 0 gives null; alignments below 8 count as 8. Null when no free
    // piece is large enough.
    void* Malloc(unsigned size, int alignment, const char* file, int line) override;
    void Free(void* p) override;
    cMemBlockAllocation* BeginBlock(cMemBlockAllocation* block) override;
    void EndBlock(cMemBlockAllocation* block, cMemBlockAllocation* previous) override;
    void StopBlock(bool stop) override;
    float GetSizeScale() const override { return 1.0f; }
    // Walks every piece from the first to the closing tag (sizes, the flag of
    // the piece below, the size-below words, used bytes, no two free pieces
    // side by side) and every bin (flags, size classes, order, back links,
    // masks, the per-size heads), and checks that the two agree.
    bool CheckHeap(char* fault, size_t capacity) const override;

    // Bins of a free piece of s bytes and of a request of a bytes.
    static int PieceBin(uintptr_t s);
    static int RequestBin(uintptr_t a);

    // Inspection for tests and tools: the number of free pieces and the size
    // of the largest one; bytes of a piece handed out for p; the number of
    // live reserved pieces.
    unsigned CountFreePieces(uintptr_t* largest) const;
    static uintptr_t GetPieceSize(const void* p);
    int GetReserveCount() const;

protected:
    // The first tag and the closing tag, from the first 16-byte boundary.
    unsigned GetRecordSize(const char* start) const override;

private:
    using Word = uintptr_t;
    static constexpr uintptr_t W = sizeof(Word);

    struct cThreadBlock
    {
        const void* thread; // the thread's key (see the source)
        cMemBlockAllocation* block; // the thread's innermost active block
    };
    // A live reserved piece: the carving range [lo, lo + size) of its block,
    // and its owner (the user pointer of the first allocation made in the
    // block, lo while nothing was made yet) as an offset from the start of
    // the memory; two words, so that the sorted table stays dense.
    struct cReserve
    {
        uintptr_t lo;
        uint32_t size;
        uint32_t owner;
    };
    uint32_t OffsetOf(uintptr_t v) const { return static_cast<uint32_t>(v - reinterpret_cast<uintptr_t>(m_start)); }

    void* MallocData(uintptr_t r, uintptr_t alignment);
    void* Carve(cMemBlockAllocation* block, uintptr_t size, uintptr_t r, uintptr_t alignment);
    // Frees the piece of p (a second free is ignored). When the piece owns a
    // reserve from outside, that reserve goes too, unless the caller's block
    // is over the reserve (that block, or the maker, gives it back).
    void FreeData(void* p, const cMemBlockAllocation* callerBlock = nullptr);
    void AddToBin(Word* tag, uintptr_t size);
    // Takes a free piece out of its bin (of the given size and bin).
    void Unlink(Word* tag);
    void Unlink(Word* tag, uintptr_t size, int bin);
    // The lowest non-empty bin above bin, or -1.
    int LowestBinAbove(int bin) const;

    cThreadBlock* FindThreadBlock(const void* thread);
    cMemBlockAllocation* CallerBlock();
    // Reserves the block's memory and records it as a live reserved piece.
    void Reserve(cMemBlockAllocation* block);
    // The number of reserves that start at or below v; the reserve that
    // holds p, or -1.
    int ReservesUpTo(uintptr_t v) const;
    int FindReserve(const void* p) const;
    // Forgets reserve i and frees its piece.
    void ReleaseReserve(int i);
    // The block's first allocation p lies outside its reserve: p owns it,
    // and its tag says so.
    void ClaimReserve(const cMemBlockAllocation* block, void* p);
    // The piece of p, which owns a reserve from outside, is about to be
    // freed: the reserve goes, or returns to its start (see FreeData).
    [[gnu::cold, gnu::noinline]] void LetReserveGo(const void* p, const cMemBlockAllocation* callerBlock);
    // Reserve i's owner from outside gives it up: the reserve is owned by
    // its start again.
    void Disown(int i);
    // The tag of the piece handed out at p.
    static Word* TagOf(const void* p);

    Word* m_bins[kBinCount] = {};
    uint32_t m_binMask[3] = {};
    unsigned m_usedBytes = 0;
    Word* m_lastAlloc = nullptr;

    cThreadBlock m_threadBlocks[kMaxBlockThreads] = {};
    int m_threadBlockCount = 0;
    // Live reserved pieces sorted by address, in storage from the main
    // platform heap (it outlives Reset and is freed with the allocator).
    cReserve* m_reserves = nullptr;
    int m_reserveCount = 0;
    int m_reserveCapacity = 0;
    // Reserves whose owner lies outside them (only objects larger than their
    // recorded size make these). Each such owner's tag carries a flag, so a
    // free looks for a reserve only when it frees one of them.
    int m_outsideOwners = 0;

    // Sorted bins 32-62 each span 128 bytes of sizes, one word apart. For
    // these the heap also keeps the first piece of each size, a mask of the
    // sizes present and the last piece, so a freed piece finds its place in
    // the sorted list without walking it.
    static constexpr int kFirstSlottedBin = 32;
    static constexpr int kSlottedBins = 31;
    static constexpr int kSlots = 128 / W;
    Word* m_sizeFirst[kSlottedBins][kSlots] = {};
    uint32_t m_sizeMask[kSlottedBins] = {};
    Word* m_slottedTail[kSlottedBins] = {};
};
