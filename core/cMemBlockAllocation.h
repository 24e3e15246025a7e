#pragma once
// Block allocations. While a block is active in a pool with a heap allocator,
// every allocation of the thread that began it is carved from one reserved
// heap piece, one after another, and frees of pointers inside that piece are
// ignored; so an object and everything it allocates while it is created lie
// together and go away with one free. Each thread has its own active block
// (blocks nest per thread, innermost first); other threads' allocations are
// not affected. The reserved piece stays known to the heap after its block
// ends: frees inside it are ignored from any thread, and it goes back whole
// when the object made first in it (its owner) is freed or a block over it
// ends. The owner usually lies at the piece's start; one that outgrew the
// reserve lies outside it and owns it all the same.
//
//   {
//       cMemBlockAllocation block(pool, recordedSize, false);
//       if (block.GetMemory()) obj = Create(pool);   // carved
//   }   // the block ends; obj keeps the piece
//   {
//       cMemBlockAllocation scope(obj, false);       // over obj's own piece
//       delete obj;                                  // inner frees ignored
//   }   // the whole piece is freed once here
//
// A carve never goes past the reserved size. Reserves are sizes recorded by
// the data, measured where pointers were 4 bytes, so objects can outgrow them
// on this host: an allocation that does not fit (or any allocation from a
// block that reserved nothing, or from a block over given memory) gets an
// ordinary heap piece instead, which is freed as usual.
//
// A measuring block (cMemBlockAllocation::kMeasure) reserves nothing: the
// allocations go to the heap as usual, and the offset counts what they would
// take when carved, so its final GetOffset() is the size to reserve later.
#include <cstddef>

class cMemPool;

class cMemBlockAllocation
{
public:
    enum tMeasure { kMeasure };

    cMemBlockAllocation(cMemPool* pool, unsigned size, bool);
    cMemBlockAllocation(void* memory, bool);
    cMemBlockAllocation(cMemPool* pool, tMeasure);
    ~cMemBlockAllocation();
    cMemBlockAllocation(const cMemBlockAllocation&) = delete;
    cMemBlockAllocation& operator=(const cMemBlockAllocation&) = delete;

    void* GetMemory() const { return m_memory; }
    // The running offset of the carved allocations: the measured size once
    // the block is done.
    unsigned GetOffset() const { return m_offset; }
    cMemPool* GetPool() const { return m_pool; }

private:
    friend class cDynamicMemAllocator;

    char* m_memory = nullptr;
    unsigned m_offset = 0;
    int m_stopCount = 0;
    bool m_carve = true;
    bool m_ownsMemory = false;
    cMemPool* m_pool = nullptr;
    cMemBlockAllocation* m_previous = nullptr;
    unsigned m_capacity = 0; // bytes that may be carved
};

// While it lives, the pool's active block is suspended: allocations in
// between are ordinary heap pieces that survive the block.
class cMemBlockSuspend
{
public:
    explicit cMemBlockSuspend(cMemPool* pool);
    ~cMemBlockSuspend();
    cMemBlockSuspend(const cMemBlockSuspend&) = delete;
    cMemBlockSuspend& operator=(const cMemBlockSuspend&) = delete;

private:
    cMemPool* m_pool;
};
