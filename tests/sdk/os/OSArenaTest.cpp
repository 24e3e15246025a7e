// Physical addresses of the arenas: MEM1 from 0, MEM2 from 0x10000000, and
// nothing outside them.
#include "sdk/os/OSArena.h"

#include <gtest/gtest.h>

namespace
{
TEST(OSArena, PhysicalAddressesMapTheArenasOnly)
{
    OSInit();
    // The arenas' low bounds may have moved (heaps take them); their top
    // bytes stay where they were reserved.
    char* mem1End = static_cast<char*>(OSGetMEM1ArenaHi());
    char* mem2End = static_cast<char*>(OSGetMEM2ArenaHi());
    char* mem1 = mem1End - OS_MEM1_ARENA_SIZE;
    char* mem2 = mem2End - OS_MEM2_ARENA_SIZE;
    const int outside = 0;
    struct Case
    {
        const void* p;
        uint32_t physical;
    };
    const Case cases[] = {
        {mem1, 0x00000000u},
        {mem1 + 0x1234, 0x00001234u},
        {mem1End - 1, uint32_t(OS_MEM1_ARENA_SIZE - 1)},
        {mem2, 0x10000000u},
        {mem2 + 0x20, 0x10000020u},
        {mem2End - 1, uint32_t(0x10000000u + OS_MEM2_ARENA_SIZE - 1)},
        {&outside, OS_INVALID_PHYSICAL},
        {nullptr, OS_INVALID_PHYSICAL},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(OSCachedToPhysical(c.p), c.physical) << c.p;
        if (c.physical != OS_INVALID_PHYSICAL)
        {
            EXPECT_EQ(OSPhysicalToCached(c.physical), c.p);
        }
    }
    EXPECT_EQ(OSPhysicalToCached(uint32_t(OS_MEM1_ARENA_SIZE)), nullptr);
    EXPECT_EQ(OSPhysicalToCached(0x0FFFFFFFu), nullptr);
    EXPECT_EQ(OSPhysicalToCached(0x10000000u + uint32_t(OS_MEM2_ARENA_SIZE)), nullptr);
    EXPECT_EQ(OSPhysicalToCached(OS_INVALID_PHYSICAL), nullptr);

    // Ranges lie in one arena or are refused.
    EXPECT_TRUE(OSHostIsPhysicalRange(0, 8));
    EXPECT_TRUE(OSHostIsPhysicalRange(uint32_t(OS_MEM1_ARENA_SIZE - 8), 8));
    EXPECT_FALSE(OSHostIsPhysicalRange(uint32_t(OS_MEM1_ARENA_SIZE - 4), 8));
    EXPECT_TRUE(OSHostIsPhysicalRange(0x10000000u, 8));
    EXPECT_FALSE(OSHostIsPhysicalRange(0x0FFFFFFCu, 8));
    EXPECT_FALSE(OSHostIsPhysicalRange(0xFFFFFFF8u, 16));
}
} // namespace
