#pragma once
// Segregated-fit heap with boundary tags, for memory whose objects come and
// go. Every piece carries a tag of three pointer-sized words (size of the
// piece below, own size with flags, next free piece); a piece in use costs one
// word. Free pieces sit in 96 size-class bins: bins 0-31 are exact classes
// kept as stacks, bins 32-95 are kept sorted by size. Free pieces of three
// words or more also link back to the piece before them in their bin, so
// that one is taken out of its bin without a walk.
#include "core/cMemAllocator.h"
#include "sdk/os/OSThread.h"

#include <cstdint>

class cDynamicMemAllocator : public cMemAllocator
{
public:
    static constexpr int kBinCount = 96;

    cDynamicMemAllocator(const char* name, unsigned size, unsigned flags, void* memory);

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

    // Bins of a free piece of s bytes and of a request of a bytes.
    static int PieceBin(uintptr_t s);
    static int RequestBin(uintptr_t a);

    // Inspection for tests and tools: the number of free pieces and the size
    // of the largest one; bytes of a piece handed out for p.
    unsigned CountFreePieces(uintptr_t* largest) const;
    static uintptr_t GetPieceSize(const void* p);

private:
    using Word = uintptr_t;
    static constexpr uintptr_t W = sizeof(Word);

    void* MallocData(uintptr_t r, uintptr_t alignment);
    void FreeData(void* p);
    void AddToBin(Word* tag, uintptr_t size);
    void Unlink(Word* tag);
    bool BlockActiveForCaller() const;

    Word* m_bins[kBinCount] = {};
    uint32_t m_binMask[3] = {};
    unsigned m_usedBytes = 0;
    Word* m_lastAlloc = nullptr;
    cMemBlockAllocation* m_block = nullptr;
    OSThread* m_blockThread = nullptr; // null when no thread owns the block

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
