/*
 * Creates two expanded heaps from the MEM1 and MEM2 arenas on first use, then allocates from and
 * frees to the one the aux flag names.
 */
#include "core/cPlatformMalloc.h"

#include <cstring>
#include <mutex>

MEMHeapHandle s_hAuxHeap = nullptr;
MEMHeapHandle s_hMainHeap = nullptr;
uint8_t s_resetSaveRegion[OS_SAVE_REGION_SIZE];
bool cHandleMemInit::s_bInitialized = false;

namespace
{
MEMHeapHandle CreateHeap(void* lo, void* hi)
{
    // Shrinks the range inward to multiples of 32: a low end of 0x1004 becomes 0x1020, a high end
    // of 0x2010 becomes 0x2000.
    const uintptr_t a = (reinterpret_cast<uintptr_t>(lo) + 31) & ~uintptr_t(31);
    const uintptr_t b = reinterpret_cast<uintptr_t>(hi) & ~uintptr_t(31);
    if (!lo || b <= a)
        return nullptr;
    return MEMCreateExpHeapEx(reinterpret_cast<void*>(a), b - a, 0);
}
} // namespace

bool cHandleMemInit::Ensure()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        OSInit();
        std::memcpy(s_resetSaveRegion, OSGetSaveRegion(), sizeof(s_resetSaveRegion));
        s_hAuxHeap = CreateHeap(OSGetMEM1ArenaLo(), OSGetMEM1ArenaHi());
        // Moves the arena's low end past the heap so the arena no longer offers memory the heap
        // manages.
        if (s_hAuxHeap)
            OSSetMEM1ArenaLo(MEMGetHeapEndAddress(s_hAuxHeap));
        s_hMainHeap = CreateHeap(OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi());
        if (s_hMainHeap)
            OSSetMEM2ArenaLo(MEMGetHeapEndAddress(s_hMainHeap));
        s_bInitialized = true;
    });
    // Creation is not retried: a heap that could not be made stays null, and later calls answer
    // false too.
    return s_hAuxHeap && s_hMainHeap;
}

void* cPlatformMalloc(unsigned long size, int alignment, bool aux)
{
    cHandleMemInit::Ensure();
    if (size == 0)
        return nullptr;
    if (alignment < 16)
        alignment = 16;
    return MEMAllocFromExpHeapEx(aux ? s_hAuxHeap : s_hMainHeap, size, alignment);
}

void cPlatformFree(void* p, bool aux)
{
    if (!p)
        return;
    MEMFreeToExpHeap(aux ? s_hAuxHeap : s_hMainHeap, p);
}
