#pragma once
// The console's two memory regions. MEM1 (the "aux" arena) and MEM2 (the
// "main" arena) are host memory reserved on first use; OSInit sets their
// bounds, and code that builds heaps over them moves the low bounds up past
// what it took.
#include <cstddef>
#include <cstdint>

// Host sizes of the arenas. Larger than on the console, since objects with
// 64-bit pointers are larger; pages are committed only when they are touched.
constexpr size_t OS_MEM1_ARENA_SIZE = size_t(64) << 20;
constexpr size_t OS_MEM2_ARENA_SIZE = size_t(512) << 20;

// The operating system's save region, which survives a reset.
constexpr size_t OS_SAVE_REGION_SIZE = 128;

// Reserves the arenas (once) and sets their bounds. Safe to call again.
void OSInit();

void* OSGetMEM1ArenaLo();
void* OSGetMEM1ArenaHi();
void OSSetMEM1ArenaLo(void* lo);
void* OSGetMEM2ArenaLo();
void* OSGetMEM2ArenaHi();
void OSSetMEM2ArenaLo(void* lo);

// The 128 bytes of the save region.
void* OSGetSaveRegion();

// Physical addresses, as the console's devices (the audio DSP) take them:
// MEM1 from 0, MEM2 from 0x10000000. Only memory of the two arenas has one.
constexpr uint32_t OS_MEM1_PHYSICAL_BASE = 0x00000000u;
constexpr uint32_t OS_MEM2_PHYSICAL_BASE = 0x10000000u;
constexpr uint32_t OS_INVALID_PHYSICAL = 0xFFFFFFFFu;

// OS_INVALID_PHYSICAL for a pointer outside the arenas.
uint32_t OSCachedToPhysical(const void* p);
// Null for an address outside the arenas.
void* OSPhysicalToCached(uint32_t physical);
// The memory at physical .. physical + size - 1 lies in one arena.
bool OSHostIsPhysicalRange(uint32_t physical, uint32_t size);
