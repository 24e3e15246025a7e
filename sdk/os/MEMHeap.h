#pragma once
// Expanded heaps: a general heap laid over a caller's range of memory (an
// arena, or any buffer). Allocations are aligned as asked (at least 16) and
// the heap answers null when no free range is large enough. Freeing returns a
// block to the heap named by the caller; a pointer that does not lie in that
// heap's range is ignored. The heap's bookkeeping lives at the start of its
// range. Every call is safe from several threads.
#include <cstddef>
#include <cstdint>

struct MEMHeap;
using MEMHeapHandle = MEMHeap*;

// Builds a heap over [start, start + size). Null when the range cannot hold
// the heap's own record and one block. options are carried, not used.
MEMHeapHandle MEMCreateExpHeapEx(void* start, size_t size, uint16_t options);
// Releases the heap; its range goes back to the caller (the memory is not freed).
void MEMDestroyExpHeap(MEMHeapHandle heap);

// size 0 gives null. alignment: a power of two; values below 16 mean 16.
void* MEMAllocFromExpHeapEx(MEMHeapHandle heap, size_t size, int alignment);
void MEMFreeToExpHeap(MEMHeapHandle heap, void* p);

// First byte past the heap's range (for moving an arena's low bound).
void* MEMGetHeapEndAddress(MEMHeapHandle heap);
// Sum of the free ranges, and the largest block that one request can get.
size_t MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap);
size_t MEMGetAllocatableSizeForExpHeap(MEMHeapHandle heap);
// True when p lies in the heap's range.
bool MEMIsInExpHeap(MEMHeapHandle heap, const void* p);
