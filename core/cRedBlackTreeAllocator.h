#pragma once
// Entries of sets and maps that live outside the memory pools: the main
// platform heap.
struct cRedBlackTreeAllocator
{
    // Null when the heap is exhausted.
    static void* Malloc(unsigned size, int alignment);
    static void Free(void* p);
};
