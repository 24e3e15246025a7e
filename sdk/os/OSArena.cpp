/*
 * Reserves the two memory regions once and translates between host pointers and the console's
 * physical addresses. OSInit fills in both Arena records; after that only the low bounds move,
 * through the setters. Translation works from the fixed base, so memory below a moved low bound
 * keeps its physical address. A region that could not be reserved has null bounds and matches no
 * address.
 */
#include "sdk/os/OSArena.h"

#include <mutex>

#include <sys/mman.h>

namespace
{
struct Arena
{
    char* base = nullptr; // the first byte, which never moves
    char* lo = nullptr;
    char* hi = nullptr;
};

Arena s_mem1;
Arena s_mem2;

static_assert(OS_MEM1_ARENA_SIZE <= OS_MEM2_PHYSICAL_BASE, "MEM1 overlaps MEM2's physical addresses");
// 0x10000000 + 0x20000000 is 0x30000000, which doubles to 0x60000000.
static_assert(OS_MEM2_PHYSICAL_BASE + OS_MEM2_ARENA_SIZE <= 0x80000000u,
              "nibble addresses (twice the physical) must fit 32 bits");
unsigned char s_saveRegion[OS_SAVE_REGION_SIZE];

char* Reserve(size_t size)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}
} // namespace

void OSInit()
{
    static std::once_flag s_once;
    // A second call leaves the bounds alone, so heaps already built below a moved low bound are
    // not handed out again.
    std::call_once(s_once, [] {
        // Both regions start and end on 32-byte boundaries, as on the console.
        if (char* p = Reserve(OS_MEM1_ARENA_SIZE))
        {
            s_mem1.base = s_mem1.lo = p;
            s_mem1.hi = p + OS_MEM1_ARENA_SIZE;
        }
        if (char* p = Reserve(OS_MEM2_ARENA_SIZE))
        {
            s_mem2.base = s_mem2.lo = p;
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

uint32_t OSCachedToPhysical(const void* p)
{
    const char* c = static_cast<const char*>(p);
    if (s_mem1.base && c >= s_mem1.base && c < s_mem1.base + OS_MEM1_ARENA_SIZE)
        return OS_MEM1_PHYSICAL_BASE + static_cast<uint32_t>(c - s_mem1.base);
    if (s_mem2.base && c >= s_mem2.base && c < s_mem2.base + OS_MEM2_ARENA_SIZE)
        return OS_MEM2_PHYSICAL_BASE + static_cast<uint32_t>(c - s_mem2.base);
    return OS_INVALID_PHYSICAL;
}

void* OSPhysicalToCached(uint32_t physical)
{
    if (s_mem1.base && physical - OS_MEM1_PHYSICAL_BASE < OS_MEM1_ARENA_SIZE)
        return s_mem1.base + (physical - OS_MEM1_PHYSICAL_BASE);
    // Addresses between the regions, such as 0x05000000, match neither test and give null.
    if (s_mem2.base && physical >= OS_MEM2_PHYSICAL_BASE && physical - OS_MEM2_PHYSICAL_BASE < OS_MEM2_ARENA_SIZE)
        return s_mem2.base + (physical - OS_MEM2_PHYSICAL_BASE);
    return nullptr;
}

bool OSHostIsPhysicalRange(uint32_t physical, uint32_t size)
{
    if (size == 0)
        return OSPhysicalToCached(physical) != nullptr;
    // Summed in 64 bits so that a range running past 0xFFFFFFFF is refused instead of wrapping
    // round to a low address.
    const uint64_t last = uint64_t(physical) + size - 1;
    if (last > 0xFFFFFFFFu)
        return false;
    const auto inside = [&](uint32_t base, size_t arenaSize, const char* arena) {
        // Testing the last byte lets a range end flush with the arena: 0x03FFFFF0 with size 0x10
        // passes, with size 0x11 it fails.
        return arena && physical >= base && last - base < arenaSize;
    };
    return inside(OS_MEM1_PHYSICAL_BASE, OS_MEM1_ARENA_SIZE, s_mem1.base) ||
           inside(OS_MEM2_PHYSICAL_BASE, OS_MEM2_ARENA_SIZE, s_mem2.base);
}
