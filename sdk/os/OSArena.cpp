#include "sdk/os/OSArena.h"

#include <mutex>

#include <sys/mman.h>

namespace
{
struct Arena
{
    char* lo = nullptr;
    char* hi = nullptr;
};

Arena s_mem1;
Arena s_mem2;
unsigned char s_saveRegion[OS_SAVE_REGION_SIZE];

char* Reserve(size_t size)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}
} // namespace

void OSInit()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        // Both regions start and end on 32-byte boundaries, as on the console.
        if (char* p = Reserve(OS_MEM1_ARENA_SIZE))
        {
            s_mem1.lo = p;
            s_mem1.hi = p + OS_MEM1_ARENA_SIZE;
        }
        if (char* p = Reserve(OS_MEM2_ARENA_SIZE))
        {
            s_mem2.lo = p;
            s_mem2.hi = p + OS_MEM2_ARENA_SIZE;
        }
    });
}

void* OSGetMEM1ArenaLo() { return s_mem1.lo; }
void* OSGetMEM1ArenaHi() { return s_mem1.hi; }
void OSSetMEM1ArenaLo(void* lo) { s_mem1.lo = static_cast<char*>(lo); }
void* OSGetMEM2ArenaLo() { return s_mem2.lo; }
void* OSGetMEM2ArenaHi() { return s_mem2.hi; }
void OSSetMEM2ArenaLo(void* lo) { s_mem2.lo = static_cast<char*>(lo); }

void* OSGetSaveRegion()
{
    return s_saveRegion;
}
