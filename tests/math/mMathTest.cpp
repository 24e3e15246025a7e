/*
 * Pins down the scalar math helpers, most of them to the exact float. The constants are compared
 * by bit pattern, the trigonometry by repeating its sequence of roundings, and the small helpers
 * by a table of boundary cases. A change in precision or in the order of conversions therefore
 * fails here even if the result is nearly the same.
 */
#include "math/mMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

TEST(mMath, ConversionConstantsHaveTheirExactBits)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(mDegToRad), 0x3C8EFA35u);
    EXPECT_EQ(std::bit_cast<uint32_t>(mRadToDeg), 0x42652EE1u);
    // As a float 4294967295 rounds up to 2^32. This constant lies three float steps below 2^-32,
    // so the product is 1 - 3 * 2^-24 and still below 1.
    EXPECT_EQ(std::bit_cast<uint32_t>(mRandScale), 0x2F7FFFFDu);
    // The largest draw stays below 1.
    EXPECT_LT(4294967295.0f * mRandScale, 1.0f);
}

TEST(mMath, TrigConvertsInSingleAndEvaluatesInDouble)
{
    for (float deg : {-720.0f, -180.0f, -33.3f, 0.0f, 1e-3f, 30.0f, 45.0f, 89.99f, 90.0f, 270.5f, 10000.0f})
    {
        // The product is rounded to float before it is widened; multiplying in double would give
        // slightly different sines.
        double r = static_cast<double>(deg * 0.017453292f);
        float s, c;
        mSinCos(deg, &s, &c);
        EXPECT_EQ(mSin(deg), static_cast<float>(std::sin(r))) << deg;
        EXPECT_EQ(mCos(deg), static_cast<float>(std::cos(r))) << deg;
        EXPECT_EQ(s, mSin(deg));
        EXPECT_EQ(c, mCos(deg));
    }
    EXPECT_EQ(mASin(0.5f), static_cast<float>(std::asin(0.5)) * 57.29578f);
    EXPECT_EQ(mACos(0.25f), static_cast<float>(std::acos(0.25)) * 57.29578f);
    EXPECT_EQ(mATan2(-1.0f, 2.0f), static_cast<float>(std::atan2(-1.0, 2.0)) * 57.29578f);
    // Out-of-range arguments are clamped, not NaN.
    EXPECT_EQ(mASin(1.5f), mASin(1.0f));
    EXPECT_EQ(mACos(-7.0f), mACos(-1.0f));
    EXPECT_FALSE(std::isnan(mACos(1.0000001f)));
}

TEST(mMath, ScalarHelpersFollowTheirBoundaryRules)
{
    struct Case
    {
        float got, want;
    };
    // Equal smooth-step edges give 0 instead of a division by zero. Heading differences are second
    // minus first, wrapped: -170 - 170 = -340 becomes 20. A half turn keeps its positive sign.
    const Case cases[] = {
        {mSmoothStep(5.0f, 3.0f, 3.0f), 0.0f},
        {mSmoothStep(2.0f, 0.0f, 4.0f), 0.5f},
        {mSmoothStep(-1.0f, 0.0f, 4.0f), 0.0f},
        {mSmoothStep(4.0f, 0.0f, 4.0f), 1.0f},
        {mDeltaHeading(170.0f, -170.0f), 20.0f},
        {mDeltaHeading(-170.0f, 170.0f), -20.0f},
        {mDeltaHeading(10.0f, 190.0f), 180.0f},
        {mAdjustHeading(540.0f), 180.0f},
        {mAdjustHeading(-190.0f), 170.0f},
        {mAdjustHeading(180.0f), 180.0f},
        {mClamp(2.0f, 2.0f, 5.0f), 2.0f},
        {mClamp(5.0f, 2.0f, 5.0f), 5.0f},
        {mClamp(9.0f, 2.0f, 5.0f), 5.0f},
        {mLerp(0.25f, 2.0f, 6.0f), 3.0f},
        {mMin(1.0f, -1.0f), -1.0f},
        {mMax(1.0f, -1.0f), 1.0f},
        {mSquare(-3.0f), 9.0f},
        {mSqrt(2.0f), std::sqrt(2.0f)},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
    EXPECT_EQ(mMin(3, -4), -4);
    EXPECT_EQ(mMax(3, -4), 3);
    // The tolerance is inclusive: a difference of exactly 0.5 passes at 0.5.
    EXPECT_TRUE(mApproxEqual(1.0f, 1.5f, 0.5f));
    EXPECT_FALSE(mApproxEqual(1.0f, 1.5f, 0.49f));
    EXPECT_TRUE(mApproxZero(-0.25f, 0.25f));
}
