/*
 * Checks the vector classes against results worked out by hand: normalizing, component arithmetic,
 * face normals, heading and pitch, and transforms through a basis or a full coordinate system.
 * Inputs are mostly small numbers whose results can be compared with exact equality; angles go
 * through sines and cosines and get a tolerance instead. Each test builds its own values, so the
 * tests share no state and can run in any order.
 */
#include "math/mOCS.h"
#include "math/mVec2.h"
#include "math/mVec4.h"
#include "mPrint.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(mVec3, NormalizeLeavesZeroAloneAndDividesTinyVectors)
{
    mVec3 z(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(z.Normalize(), 0.0f);
    EXPECT_EQ(z, mVec3::Zero());

    // Squared, 1e-18 is 1e-36, still a normal float. A cut-off at some small epsilon would leave
    // this vector undivided; just an exact zero may be left alone.
    mVec3 tiny(1e-18f, 0.0f, 0.0f);
    EXPECT_EQ(tiny.Normalize(), 1e-18f);
    EXPECT_EQ(tiny, mVec3::XAxis());

    mVec3 v(3.0f, 4.0f, 12.0f);
    EXPECT_EQ(v.Normalize(), 13.0f);
    EXPECT_EQ(v.x, 3.0f / 13.0f);

    mVec2 v2(0.0f, 0.0f);
    EXPECT_EQ(v2.Normalize(), 0.0f);
    EXPECT_TRUE(v2 == mVec2(0.0f, 0.0f));
    mVec4 v4(0.0f);
    EXPECT_EQ(v4.Normalize(), 0.0f);
    EXPECT_TRUE(v4 == mVec4::Zero());
    mVec4 w(0.0f, 0.0f, 0.0f, -2.0f);
    EXPECT_EQ(w.Normalize(), 2.0f);
    EXPECT_TRUE(w == mVec4(0.0f, 0.0f, 0.0f, -1.0f));
}

TEST(mVec3, ArithmeticFollowsTheWrittenFormulas)
{
    mVec3 a(1.0f, 2.0f, 3.0f), b(-4.0f, 5.0f, 0.5f), r;
    r.Cross(a, b);
    EXPECT_EQ(r, mVec3(2.0f * 0.5f - 3.0f * 5.0f, 3.0f * -4.0f - 1.0f * 0.5f, 1.0f * 5.0f - 2.0f * -4.0f));
    r.Cross(a, a);
    EXPECT_EQ(r, mVec3::Zero());
    r.Lerp(a, b, 0.5f);
    EXPECT_EQ(r, mVec3(-1.5f, 3.5f, 1.75f));
    r.Clamp(mVec3(-9.0f, 9.0f, 1.0f), mVec3(-1.0f), mVec3(1.0f));
    EXPECT_EQ(r, mVec3(-1.0f, 1.0f, 1.0f));
    // 2a + b - (1, 1, 1): x is 2 - 4 - 1 = -3, y is 4 + 5 - 1 = 8, z is 6 + 0.5 - 1 = 5.5.
    r.AddScaled(a, 2.0f, b, 1.0f, mVec3::One(), -1.0f);
    EXPECT_EQ(r, mVec3(-3.0f, 8.0f, 5.5f));
    EXPECT_TRUE(r.ApproxEqual(mVec3(-3.1f, 8.1f, 5.4f), 0.11f));
    EXPECT_FALSE(r.ApproxEqual(mVec3(-3.1f, 8.1f, 5.4f), 0.09f));
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[2], 3.0f);
    a[1] = 7.0f;
    EXPECT_EQ(a.y, 7.0f);
}

TEST(mVec3, MakeNormalFacesTheCounterClockwiseSide)
{
    mVec3 n;
    n.MakeNormal(mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(0, 1, 0));
    EXPECT_EQ(n, mVec3::ZAxis());
    n.MakeNormal(mVec3(0, 0, 0), mVec3(0, 1, 0), mVec3(1, 0, 0));
    EXPECT_EQ(n, mVec3(0, 0, -1));
    // The three points lie on one line, so the edges' cross product is zero and no direction
    // exists; the result must be zero, not NaN.
    n.MakeNormal(mVec3(1, 1, 1), mVec3(2, 2, 2), mVec3(3, 3, 3));
    EXPECT_EQ(n, mVec3::Zero());
}

TEST(mVec3, HeadingAndPitchFollowTheAxisConventions)
{
    struct Case
    {
        float h, p;
        mVec3 dir;
    };
    // Heading 90 turns forward from +Y to -X; pitch raises it toward +Z.
    const Case cases[] = {
        {0.0f, 0.0f, mVec3(0, 1, 0)},
        {90.0f, 0.0f, mVec3(-1, 0, 0)},
        {-90.0f, 0.0f, mVec3(1, 0, 0)},
        {180.0f, 0.0f, mVec3(0, -1, 0)},
        {0.0f, 90.0f, mVec3(0, 0, 1)},
        {0.0f, -45.0f, mVec3(0, 0.70710677f, -0.70710677f)},
    };
    for (const Case& c : cases)
    {
        mVec3 v;
        v.SetHP(c.h, c.p);
        EXPECT_TRUE(v.ApproxEqual(c.dir, 1e-6f)) << c.h << " " << c.p;
        // Straight up, every heading gives the same direction, so the angles can't be read back at
        // pitch 90.
        if (mAbs(c.p) < 90.0f)
        {
            float h, p;
            v.GetHP(&h, &p);
            EXPECT_NEAR(h, c.h, 1e-4f);
            EXPECT_NEAR(p, c.p, 1e-4f);
        }
    }
    // A heading of exactly -180 is reported as 180.
    EXPECT_EQ(mVec3(0.0f, -1.0f, 0.0f).GetH(), 180.0f);
    EXPECT_EQ(mVec3(0.0f, 0.0f, 2.0f).GetP(), 90.0f);
}

TEST(mVec3, TransformsCarryRowVectorsThroughRows)
{
    mOCS o(mVec3(10.0f, 20.0f, 30.0f),
           mBasis(mVec3(0, 1, 0), mVec3(-1, 0, 0), mVec3(0, 0, 1))); // heading 90
    mVec3 v(1.0f, 2.0f, 3.0f), r, back;
    // Each component scales one row: 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0, 0, 1) = (-2, 1, 3).
    // The full transform then adds the position, giving (8, 21, 33).
    r.Xform(v, o.basis);
    EXPECT_EQ(r, mVec3(-2.0f, 1.0f, 3.0f));
    r.Xform(v, o);
    EXPECT_EQ(r, mVec3(8.0f, 21.0f, 33.0f));
    back.XformInv(r, o);
    EXPECT_EQ(back, v);
    r.XformVec(v, o);
    EXPECT_EQ(r, mVec3(-2.0f, 1.0f, 3.0f));
    back.XformVecInv(r, o);
    EXPECT_EQ(back, v);
    // In place.
    r = v;
    // Source and target are the same object, so all components must be read before the first is
    // overwritten.
    r.Xform(r, o);
    EXPECT_EQ(r, mVec3(8.0f, 21.0f, 33.0f));
}

TEST(mVec3, CopiesMoveTheWholeSlot)
{
    static_assert(sizeof(mVec3) == 16 && alignof(mVec3) == 16);
    static_assert(sizeof(mOCS) == 64);
    mVec3 a(1.0f, 2.0f, 3.0f);
    mVec3 b = a;
    EXPECT_EQ(std::memcmp(&a, &b, 12), 0);
}
