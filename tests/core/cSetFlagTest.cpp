/*
 * Checks that cSetFlag sets or clears just the masked bits of 8, 16 and 32 bit variables, and that
 * a copied cBitmask converts back to the same number.
 */
#include "core/cBitmask.h"
#include "core/cSetFlag.h"

#include <gtest/gtest.h>

TEST(cSetFlag, SetsAndClearsOnlyTheGivenBitsAtEveryWidth)
{
    uint8_t f8 = 0x81;
    cSetFlag(f8, uint8_t(0x06), true);
    EXPECT_EQ(f8, 0x87);
    cSetFlag(f8, uint8_t(0x81), false);
    EXPECT_EQ(f8, 0x06);
    uint16_t f16 = 0x8000;
    cSetFlag(f16, uint16_t(0x0101), true);
    EXPECT_EQ(f16, 0x8101);
    cSetFlag(f16, uint16_t(0x8000), false);
    EXPECT_EQ(f16, 0x0101);
    uint32_t f32 = 0xF0000000u;
    // Bit 0 is already clear here, and clearing it again changes nothing.
    cSetFlag(f32, 0x80000001u, false);
    EXPECT_EQ(f32, 0x70000000u);
    cSetFlag(f32, 0x1u, true);
    EXPECT_EQ(f32, 0x70000001u);

    cBitmask mask(0xA5u);
    const cBitmask copy = mask;
    EXPECT_EQ(static_cast<unsigned int>(copy), 0xA5u);
}
