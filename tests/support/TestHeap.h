#pragma once
// A heap pool over memory of its own, so that tests see exact sizes. The memory
// is aligned for the largest alignment the tests ask for, so that where pieces
// land relative to its start depends on the heap alone, not on where the host
// allocator put the memory.
#include "core/cMemPool.h"

#include <cstdint>
#include <memory>
#include <new>

struct TestHeap
{
    static constexpr std::align_val_t kAlign{128};

    explicit TestHeap(unsigned size, unsigned flags = cMemAllocator::kExactSize)
        : memory(new (kAlign) unsigned char[size]), pool("Test Heap", 0, flags)
    {
        pool.GetAllocator()->AllocPoolMemory(size, memory.get());
    }
    cDynamicMemAllocator& heap() { return pool.GetDynamicAllocator(); }
    // The offset of p from the start of the memory; all ones for null.
    uint64_t Offset(const void* p) const
    {
        return p ? static_cast<uint64_t>(static_cast<const unsigned char*>(p) - memory.get()) : ~uint64_t(0);
    }

    struct AlignedDelete
    {
        void operator()(unsigned char* p) const { ::operator delete[](p, kAlign); }
    };
    std::unique_ptr<unsigned char[], AlignedDelete> memory;
    cDynamicMemPool pool;
};
