/*
 * Checks the quadratic solver, the closest-point and line-to-line helpers and the triangle queries
 * against small inputs worked out by hand. The functions answer through out-pointers beside their
 * return value, so several tests seed those variables with values the call must replace or, for
 * parallel lines, leave alone. Degenerate input, such as a segment of no length or a triangle of
 * no area, is tested beside the ordinary cases.
 */
#include "math/mLine.h"
#include "math/mTriangle.h"
#include "mPrint.h"

#include <gtest/gtest.h>

TEST(mSolveQuadratic, LinearDegenerateAndTwoRoots)
{
    struct Case
    {
        float a, b, c;
        bool ok;
        float r0, r1;
    };
    // A linear equation reports its single root twice: 2x - 4 = 0 gives 2 and 2. With two roots,
    // r0 takes the positive square root before the division by 2a, so a negative a swaps their
    // order: (-3 + 1) / -2 = 1 comes first, then (-3 - 1) / -2 = 2.
    const Case cases[] = {
        {0, 0, 5, false, 0, 0},
        {0, 2, -4, true, 2, 2},
        {0.000001f, 2, -4, true, 2, 2}, // |a| within the tolerance: linear
        {1, 0, 1, false, 0, 0},
        {1, -3, 2, true, 2, 1},
        {-1, 3, -2, true, 1, 2}, // r0 is not necessarily the smaller
        {1, 2, 1, true, -1, -1},
    };
    for (const Case& c : cases)
    {
        float r0 = 99, r1 = 99;
        EXPECT_EQ(mSolveQuadratic(c.a, c.b, c.c, &r0, &r1), c.ok) << c.a << " " << c.b << " " << c.c;
        // Checked on failure too: the 99s must have been overwritten with 0.
        EXPECT_EQ(r0, c.r0);
        EXPECT_EQ(r1, c.r1);
    }
}

TEST(mLine, ClosestPointsOnLinesAndSegments)
{
    mVec3 out;
    // The line is not clamped to its two points: the parameter here is 10 / 4 = 2.5.
    mLine::FindClosestPointOnLine(mVec3(0, 0, 0), mVec3(2, 0, 0), mVec3(5, 3, 0), &out);
    EXPECT_EQ(out, mVec3(5, 0, 0));
    mLine::FindClosestPointOnLine(mVec3(1, 1, 1), mVec3(1, 1, 1), mVec3(5, 3, 0), &out);
    EXPECT_EQ(out, mVec3(1, 1, 1));

    struct Case
    {
        mVec3 p;
        float frac;
        mVec3 out;
    };
    // The fraction is clamped to 0..1: x = -1 gives -0.25 and becomes 0, x = 9 gives 2.25 and
    // becomes 1.
    const Case cases[] = {
        {mVec3(-1, 1, 0), 0.0f, mVec3(0, 0, 0)},
        {mVec3(1, 1, 0), 0.25f, mVec3(1, 0, 0)},
        {mVec3(4, 1, 0), 1.0f, mVec3(4, 0, 0)},
        {mVec3(9, 1, 0), 1.0f, mVec3(4, 0, 0)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(mLine::FindClosestPointOnSegment(mVec3(0, 0, 0), mVec3(4, 0, 0), c.p, &out), c.frac);
        EXPECT_EQ(out, c.out);
    }
    // A segment of no length answers its start.
    EXPECT_EQ(mLine::FindClosestPointOnSegment(mVec3(2, 2, 2), mVec3(2, 2, 2), mVec3(0, 0, 0), &out), 0.0f);
    EXPECT_EQ(out, mVec3(2, 2, 2));

    mVec3 pa, pb;
    float ta = 7, tb = 7;
    // Skew lines succeed as well: these pass 1 apart in z, so pa and pb differ.
    ASSERT_TRUE(mLine::Intersect(mVec3(0, 0, 0), mVec3(2, 0, 0), mVec3(1, -1, 1), mVec3(1, 1, 1), &pa, &pb, &ta,
                                 &tb, 1e-6f));
    EXPECT_EQ(pa, mVec3(1, 0, 0));
    EXPECT_EQ(pb, mVec3(1, 0, 1));
    EXPECT_EQ(ta, 0.5f);
    EXPECT_EQ(tb, 0.5f);
    ta = tb = 7;
    // Parallel lines fail and leave ta as it was.
    EXPECT_FALSE(mLine::Intersect(mVec3(0, 0, 0), mVec3(2, 0, 0), mVec3(0, 1, 0), mVec3(3, 1, 0), &pa, &pb, &ta,
                                  &tb, 1e-6f));
    EXPECT_EQ(ta, 7.0f);
    // A second line of no length is refused even with a negative tolerance.
    EXPECT_FALSE(mLine::Intersect(mVec3(0, 0, 0), mVec3(2, 0, 0), mVec3(0, 1, 0), mVec3(0, 1, 0), &pa, &pb, &ta,
                                  &tb, -1.0f));
}

TEST(mTriangle, BarycentricsAndClosestFeatures)
{
    mTriangle t;
    t.Set(mVec3(0, 0, 0), mVec3(4, 0, 0), mVec3(0, 4, 0), 0x3F);
    float u, v, w;
    // The point's height of 5 above the plane drops out; v = 1/4 weighs P1, w = 2/4 weighs P2 and
    // u is the remainder.
    ASSERT_TRUE(t.GetBarycentricCoordinate(mVec3(1, 2, 5), &u, &v, &w));
    EXPECT_EQ(v, 0.25f);
    EXPECT_EQ(w, 0.5f);
    EXPECT_EQ(u, 0.25f);

    struct Case
    {
        const char* name;
        mVec3 p;
        unsigned code;
        mVec3 out;
    };
    // In the last row the point lies outside P0-P1, but its fraction along that edge is 5/4, so
    // the answer is the vertex P1 and not the edge.
    const Case cases[] = {
        {"face", mVec3(1, 1, 0), mTriangle::kFace, mVec3(1, 1, 0)},
        {"edge P0-P1", mVec3(2, -3, 0), mTriangle::kEdge01, mVec3(2, 0, 0)},
        {"edge P1-P2", mVec3(3, 3, 0), mTriangle::kEdge12, mVec3(2, 2, 0)},
        {"edge P2-P0", mVec3(-2, 1, 0), mTriangle::kEdge20, mVec3(0, 1, 0)},
        {"beyond P1", mVec3(6, -1, 0), mTriangle::kVertex1, mVec3(4, 0, 0)},
        {"beyond P0", mVec3(-1, -1, 0), mTriangle::kVertex0, mVec3(0, 0, 0)},
        {"beyond P2", mVec3(-1, 6, 0), mTriangle::kVertex2, mVec3(0, 4, 0)},
        {"edge region, past P1 along it", mVec3(5, -0.5f, 0), mTriangle::kVertex1, mVec3(4, 0, 0)},
    };
    for (const Case& c : cases)
    {
        mVec3 out;
        bool degenerate = true;
        EXPECT_EQ(t.FindClosestPoint(c.p, c.p, &out, &degenerate), c.code) << c.name;
        EXPECT_FALSE(degenerate);
        EXPECT_TRUE(out.ApproxEqual(c.out, 1e-6f)) << c.name;
    }

    mTriangle flat;
    flat.Set(mVec3(0, 0, 0), mVec3(1, 1, 1), mVec3(2, 2, 2), 0);
    EXPECT_FALSE(flat.GetBarycentricCoordinate(mVec3(1, 0, 0), &u, &v, &w));
    // Valid coordinates sum to 1, as those left from the call above do, so a sum of 0 shows that
    // the failing call overwrote them.
    EXPECT_EQ(u + v + w, 0.0f);
    mVec3 out;
    bool degenerate = false;
    EXPECT_EQ(flat.FindClosestPoint(mVec3(1, 0, 0), mVec3(1, 0, 0), &out, &degenerate), mTriangle::kDegenerate);
    EXPECT_TRUE(degenerate);

    mTriangle noFlags = t;
    noFlags.flags = 0;
    // The face needs no flag; only edges and vertices can be switched off.
    EXPECT_TRUE(noFlags.IsEnabled(mTriangle::kFace));
    EXPECT_FALSE(noFlags.IsEnabled(mTriangle::kEdge12));
    noFlags.flags = 1u << 4; // vertex P1
    EXPECT_TRUE(noFlags.IsEnabled(mTriangle::kVertex1));
    EXPECT_FALSE(noFlags.IsEnabled(mTriangle::kVertex0));
}
