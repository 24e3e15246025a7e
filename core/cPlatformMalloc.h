#pragma once
// The two platform heaps outside the memory pools: the aux heap over MEM1 and
// the main heap over MEM2. They are created on the first request for memory.
#include "sdk/os/MEMHeap.h"
#include "sdk/os/OSArena.h"

#include <cstdint>

// Creates both heaps once and keeps the operating system's save region.
class cHandleMemInit
{
public:
    // Runs the creation when it has not run yet; true once the heaps exist.
    static bool Ensure();
    static bool s_bInitialized;
};

extern MEMHeapHandle s_hAuxHeap;
extern MEMHeapHandle s_hMainHeap;
extern uint8_t s_resetSaveRegion[OS_SAVE_REGION_SIZE];

// size 0 gives null; null when the heap is exhausted. The alignment is at
// least 16.
void* cPlatformMalloc(unsigned long size, int alignment, bool aux);
// Returns p to the heap it came from (the caller names it); null is ignored.
void cPlatformFree(void* p, bool aux);
