/*
 * Pins down cTimeValue as a signed 32-bit tick count at 600 ticks per second. The tests cover
 * conversion from and to seconds, arithmetic at the limits, and a round trip through the bit
 * streams.
 */
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cTimeValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

TEST(cTimeValue, SecondsConvertInSinglePrecisionTruncating)
{
    struct Case { float seconds; int ticks; };
    // Single precision shows in the -0.01f row: the float is slightly nearer zero than -0.01, so a
    // double product would truncate to -5, while the float product rounds to -6 first. Truncation
    // shows in 0.0999f, where 59.94 becomes 59.
    const Case cases[] = {
        {1.0f, 600}, {1.0f / 30.0f, 20}, {1.0f / 60.0f, 10}, {0.0999f, 59}, {-0.01f, -6},
        {0.0f, 0}, {1e9f, INT_MAX}, {-1e9f, INT_MIN},  // saturating, never undefined
        {std::numeric_limits<float>::quiet_NaN(), INT_MIN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(static_cast<int>(cTimeValue::FromSeconds(c.seconds)), c.ticks);
        cTimeValue t;
        t.SetSeconds(c.seconds);
        EXPECT_EQ(static_cast<int>(t), c.ticks);
    }
    EXPECT_EQ(cTimeValue(300).GetSeconds(), 0.5f);
    EXPECT_EQ(cTimeValue(cTimeValue::TICKS_PER_SECOND).GetSeconds(), 1.0f);
}

TEST(cTimeValue, ArithmeticWrapsAt32Bits)
{
    cTimeValue t(INT_MAX);
    // Plain signed overflow is undefined in C++, so the operator has to wrap by other means.
    t += cTimeValue(1);
    EXPECT_EQ(static_cast<int>(t), INT_MIN);
    t -= cTimeValue(1);
    EXPECT_EQ(static_cast<int>(t), INT_MAX);
    cTimeValue step(20);
    step += 10;
    EXPECT_EQ(static_cast<int>(step), 30);
    EXPECT_TRUE(step > cTimeValue(29));
}

TEST(cTimeValue, StreamsAsACompactSignedTickCount)
{
    struct Case { int ticks; int bits; };
    // Sizes are in bits. 0 and 0x01000000 have a 2-bit form; the others take one bit more than a
    // raw 32-bit int.
    const Case cases[] = {{0, 2}, {0x01000000, 2}, {1, 33}, {-600, 33}, {INT_MIN, 33}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ticks);
        uint8_t buffer[8] = {};
        cOutStream out(buffer, sizeof buffer);
        out.Write(cTimeValue(c.ticks));
        EXPECT_EQ(out.GetCurrentOffset(), c.bits);
        cInStream in(buffer, out.NumBytesWritten());
        // Starts at a value found in no case, so a Read that left it untouched would fail.
        cTimeValue back(12345);
        in.Read(back);
        EXPECT_EQ(static_cast<int>(back), c.ticks);
    }
}
