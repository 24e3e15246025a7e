#include "sdk/os/MEMHeap.h"

#include <mutex>
#include <new>

// Layout: the MEMHeap record, then blocks. A free block starts with a
// FreeBlock (its byte size and the next free block by address). A used block
// keeps a UsedHeader just below the pointer handed out, which records where
// the block starts and how long it is (padding for alignment belongs to the
// block). Every block starts and ends on a 16-byte boundary.

namespace
{
constexpr size_t kGrain = 16;

struct FreeBlock
{
    size_t size;
    FreeBlock* next;
};

struct UsedHeader
{
    char* start;
    size_t size;
};

static_assert(sizeof(UsedHeader) == kGrain);
constexpr size_t kMinBlock = 2 * kGrain;

uintptr_t AlignUp(uintptr_t v, size_t a)
{
    return (v + a - 1) & ~uintptr_t(a - 1);
}
} // namespace

struct MEMHeap
{
    std::mutex mutex;
    char* begin = nullptr; // first block
    char* end = nullptr;   // past the last block
    FreeBlock* freeList = nullptr;
    uint16_t options = 0;
};

MEMHeapHandle MEMCreateExpHeapEx(void* start, size_t size, uint16_t options)
{
    if (!start)
        return nullptr;
    const uintptr_t lo = AlignUp(reinterpret_cast<uintptr_t>(start), kGrain);
    const uintptr_t hi = (reinterpret_cast<uintptr_t>(start) + size) & ~uintptr_t(kGrain - 1);
    const uintptr_t first = AlignUp(lo + sizeof(MEMHeap), kGrain);
    if (hi < first || hi - first < kMinBlock)
        return nullptr;
    auto* heap = new (reinterpret_cast<void*>(lo)) MEMHeap;
    heap->begin = reinterpret_cast<char*>(first);
    heap->end = reinterpret_cast<char*>(hi);
    heap->options = options;
    heap->freeList = reinterpret_cast<FreeBlock*>(heap->begin);
    heap->freeList->size = hi - first;
    heap->freeList->next = nullptr;
    return heap;
}

void MEMDestroyExpHeap(MEMHeapHandle heap)
{
    if (heap)
        heap->~MEMHeap();
}

void* MEMAllocFromExpHeapEx(MEMHeapHandle heap, size_t size, int alignment)
{
    if (!heap || size == 0 || size > size_t(heap->end - heap->begin))
        return nullptr;
    size_t align = alignment < int(kGrain) ? kGrain : size_t(alignment);
    if ((align & (align - 1)) != 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(heap->mutex);
    FreeBlock* prev = nullptr;
    for (FreeBlock* b = heap->freeList; b; prev = b, b = b->next)
    {
        const uintptr_t bStart = reinterpret_cast<uintptr_t>(b);
        const uintptr_t bEnd = bStart + b->size;
        uintptr_t user = AlignUp(bStart + sizeof(UsedHeader), align);
        // A lead gap too small to stay free is kept as padding of the block.
        if (user - sizeof(UsedHeader) != bStart && user - sizeof(UsedHeader) - bStart < kMinBlock)
            user = AlignUp(bStart + kMinBlock + sizeof(UsedHeader), align);
        const uintptr_t usedEnd = AlignUp(user + size, kGrain);
        if (usedEnd > bEnd || usedEnd < user)
            continue;
        uintptr_t blockStart = user - sizeof(UsedHeader);
        FreeBlock* next = b->next;
        // Tail: a new free block, or padding when too small.
        uintptr_t blockEnd = usedEnd;
        if (bEnd - usedEnd >= kMinBlock)
        {
            auto* tail = reinterpret_cast<FreeBlock*>(usedEnd);
            tail->size = bEnd - usedEnd;
            tail->next = next;
            next = tail;
        }
        else
        {
            blockEnd = bEnd;
        }
        // Lead: stays free (b keeps its place in the list) or belongs to the block.
        if (blockStart != bStart)
        {
            b->size = blockStart - bStart;
            b->next = next;
        }
        else
        {
            (prev ? prev->next : heap->freeList) = next;
        }
        auto* header = reinterpret_cast<UsedHeader*>(blockStart);
        header->start = reinterpret_cast<char*>(blockStart);
        header->size = blockEnd - blockStart;
        return reinterpret_cast<void*>(user);
    }
    return nullptr;
}

void MEMFreeToExpHeap(MEMHeapHandle heap, void* p)
{
    if (!heap || !p || !MEMIsInExpHeap(heap, p))
        return;
    std::lock_guard<std::mutex> lock(heap->mutex);
    auto* header = reinterpret_cast<UsedHeader*>(static_cast<char*>(p) - sizeof(UsedHeader));
    char* start = header->start;
    size_t size = header->size;
    if (start != reinterpret_cast<char*>(header) || size < kMinBlock || size > size_t(heap->end - start))
        return; // not a block of this heap
    // Insert by address, then merge with the neighbours.
    FreeBlock* prev = nullptr;
    FreeBlock* next = heap->freeList;
    while (next && reinterpret_cast<char*>(next) < start)
    {
        prev = next;
        next = next->next;
    }
    auto* block = reinterpret_cast<FreeBlock*>(start);
    block->size = size;
    block->next = next;
    if (next && start + size == reinterpret_cast<char*>(next))
    {
        block->size += next->size;
        block->next = next->next;
    }
    if (prev && reinterpret_cast<char*>(prev) + prev->size == start)
    {
        prev->size += block->size;
        prev->next = block->next;
    }
    else
    {
        (prev ? prev->next : heap->freeList) = block;
    }
}

void* MEMGetHeapEndAddress(MEMHeapHandle heap)
{
    return heap ? heap->end : nullptr;
}

size_t MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap)
{
    if (!heap)
        return 0;
    std::lock_guard<std::mutex> lock(heap->mutex);
    size_t total = 0;
    for (FreeBlock* b = heap->freeList; b; b = b->next)
        total += b->size;
    return total;
}

size_t MEMGetAllocatableSizeForExpHeap(MEMHeapHandle heap)
{
    if (!heap)
        return 0;
    std::lock_guard<std::mutex> lock(heap->mutex);
    size_t best = 0;
    for (FreeBlock* b = heap->freeList; b; b = b->next)
        if (b->size - sizeof(UsedHeader) > best)
            best = b->size - sizeof(UsedHeader);
    return best;
}

bool MEMIsInExpHeap(MEMHeapHandle heap, const void* p)
{
    const char* c = static_cast<const char*>(p);
    return heap && c >= heap->begin && c < heap->end;
}
