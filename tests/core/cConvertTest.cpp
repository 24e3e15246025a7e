/*
 * Checks the big-endian store and load helpers and the float-to-integer conversions that clamp to
 * the target's range. Bytes in the buffer are inspected between store and load, because a round
 * trip alone would also succeed in the wrong byte order. The conversions run over one table
 * holding the expected result for four target types.
 */
#include "core/cEndian.h"
#include "core/cSaturate.h"

#include <gtest/gtest.h>

#include <limits>

TEST(cEndian, RoundTripsEveryWidthInBigEndianOrder)
{
    uint8_t b[8];
    cStoreBE16(b, 0x1234);
    EXPECT_EQ(b[0], 0x12);
    EXPECT_EQ(cLoadBE16(b), 0x1234);
    cStoreBE32(b, 0xAABBCCDDu);
    EXPECT_EQ(b[0], 0xAA);
    EXPECT_EQ(b[3], 0xDD);
    EXPECT_EQ(cLoadBE32(b), 0xAABBCCDDu);
    cStoreBE64(b, 0x0102030405060708ull);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[7], 8);
    EXPECT_EQ(cLoadBE64(b), 0x0102030405060708ull);
    cStoreBEFloat(b, 1.0f);
    EXPECT_EQ(b[0], 0x3F);
    EXPECT_EQ(b[1], 0x80);
    EXPECT_EQ(cLoadBEFloat(b), 1.0f);
}

TEST(cSaturate, ClampsTruncatesAndMapsNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float in; int32_t s32; uint32_t u32; int16_t s16; uint8_t u8; };
    // Fractions are cut towards zero, so -1.9 gives -1 when signed and 0 when unsigned. NaN gives
    // the target's lowest value.
    const Case cases[] = {
        {0.0f, 0, 0, 0, 0},
        {1.9f, 1, 1, 1, 1},
        {-1.9f, -1, 0, -1, 0},
        {3e9f, INT32_MAX, 3000000000u, INT16_MAX, UINT8_MAX},
        {-3e9f, INT32_MIN, 0, INT16_MIN, 0},
        {2147483648.0f, INT32_MAX, 2147483648u, INT16_MAX, UINT8_MAX},
        {-2147483648.0f, INT32_MIN, 0, INT16_MIN, 0},
        {5e9f, INT32_MAX, UINT32_MAX, INT16_MAX, UINT8_MAX},
        {inf, INT32_MAX, UINT32_MAX, INT16_MAX, UINT8_MAX},
        {-inf, INT32_MIN, 0, INT16_MIN, 0},
        {nan, INT32_MIN, 0, INT16_MIN, 0},
        {255.5f, 255, 255, 255, 255},
        {256.0f, 256, 256, 256, UINT8_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(cFloatToInt(c.in), c.s32);
        EXPECT_EQ(cFloatToUInt(c.in), c.u32);
        EXPECT_EQ(cSaturate<int16_t>(c.in), c.s16);
        EXPECT_EQ(cSaturate<uint8_t>(c.in), c.u8);
    }
    // Doubles are needed here: a float would round both values to whole numbers.
    EXPECT_EQ(cSaturate<int32_t>(-2147483648.5), INT32_MIN);
    EXPECT_EQ(cSaturate<int32_t>(2147483647.5), INT32_MAX);
}
