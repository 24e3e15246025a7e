/*
 * Checks three curve evaluators against values worked out by hand, for agreement where segments
 * join, and against numeric estimates. Control data is passed as a pointer to the first element
 * plus a byte stride, so it may sit inside larger records. The B-spline takes a segment number and
 * a local t from 0 to 1, while the Hermite splines take one parameter whose whole part picks the
 * segment. Rotations are compared through the Eigen conversions.
 */
#include "math/mBSpline.h"
#include "math/mBezierCurve.h"
#include "math/mCubicHermiteCurve.h"
#include "mEigenAdapter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The time in front of each point makes the stride matter: stepping by sizeof(mVec3) instead of
// sizeof(Key) would read a time as a coordinate.
struct Key
{
    float time;
    mVec3 point;
};

} // namespace

TEST(mBSpline, ClampedEndsRunFromFirstToLastPoint)
{
    const Key keys[4] = {{0, mVec3(0, 0, 0)}, {1, mVec3(6, 0, 0)}, {2, mVec3(6, 6, 0)}, {3, mVec3(0, 6, 6)}};
    mVec3 out;
    mBSpline::Interpolate(mBSpline::Begin(), 0.0f, &keys[0].point, 4, sizeof(Key), &out);
    EXPECT_TRUE(out.ApproxEqual(keys[0].point, 1e-6f));
    mBSpline::Interpolate(mBSpline::End(4), 0.0f, &keys[0].point, 4, sizeof(Key), &out);
    EXPECT_TRUE(out.ApproxEqual(keys[3].point, 1e-5f));
    EXPECT_EQ(mBSpline::End(4), 5);
    // Segment 3 at t = 0 weighs points 1, 2, 3 by 1/6, 4/6, 1/6.
    mBSpline::Interpolate(3, 0.0f, &keys[0].point, 4, sizeof(Key), &out);
    // In x this is 6/6 + 6*4/6 + 0 = 5, in y 0 + 6*4/6 + 6/6 = 5, and in z only point 3 counts,
    // 6/6 = 1.
    EXPECT_TRUE(out.ApproxEqual(mVec3(1 + 4, 4 + 1, 1), 1e-5f));
    // Continuity across segment boundaries.
    for (int s = 0; s < mBSpline::End(4); ++s)
    {
        mVec3 end, start;
        // The last pass has s = 4, so it also compares the end of segment 4 with position 5 at t =
        // 0, which is what End(4) denotes.
        mBSpline::Interpolate(s, 1.0f, &keys[0].point, 4, sizeof(Key), &end);
        mBSpline::Interpolate(s + 1, 0.0f, &keys[0].point, 4, sizeof(Key), &start);
        EXPECT_TRUE(end.ApproxEqual(start, 1e-5f)) << s;
    }
}

TEST(mBezierCurve, FloatsQuaternionsAndFitting)
{
    const float ctrl[4] = {1, 3, -2, 5};
    float out;
    mBezierCurve::Bezier3Float(0.0f, ctrl, sizeof(float), &out);
    EXPECT_EQ(out, 1.0f);
    mBezierCurve::Bezier3Float(1.0f, ctrl, sizeof(float), &out);
    EXPECT_EQ(out, 5.0f);
    mBezierCurve::Bezier3Float(0.5f, ctrl, sizeof(float), &out);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8, giving 9/8. These values are exact in binary,
    // so equality is demanded.
    EXPECT_EQ(out, (1 + 3 * 3 + 3 * -2 + 5) / 8.0f);

    // Fitting samples of a cubic Bezier recovers its control values.
    std::vector<float> times, values;
    for (int i = 0; i <= 20; ++i)
    {
        float t = i / 20.0f, v;
        mBezierCurve::Bezier3Float(t, ctrl, sizeof(float), &v);
        times.push_back(t);
        values.push_back(v);
    }
    float fit[4];
    float c1 = mBezierCurve::FitFloat(times.data(), values.data(), static_cast<int>(times.size()), fit);
    // The return value repeats the first inner control value. The outer two are taken from the end
    // samples unchanged, hence the exact comparisons, while the inner two are solved for and need
    // a tolerance.
    EXPECT_EQ(c1, fit[1]);
    EXPECT_EQ(fit[0], 1.0f);
    EXPECT_EQ(fit[3], 5.0f);
    EXPECT_NEAR(fit[1], 3.0f, 1e-3f);
    EXPECT_NEAR(fit[2], -2.0f, 1e-3f);
    // Samples only at the ends: no information, inner points on the ends.
    const float t2[2] = {0, 1}, v2[2] = {4, 7};
    mBezierCurve::FitFloat(t2, v2, 2, fit);
    EXPECT_EQ(fit[1], 4.0f);
    EXPECT_EQ(fit[2], 7.0f);

    mQuat q[4];
    q[0] = mQuat::Identity();
    q[1].SetAxisAngle(mVec3(0, 0, 1), 30);
    q[2].SetAxisAngle(mVec3(0, 0, 1), 60);
    q[3].SetAxisAngle(mVec3(0, 0, 1), 90);
    mQuat r;
    mBezierCurve::Bezier3Quat(0.5f, q, sizeof(mQuat), &r);
    mQuat half;
    half.SetAxisAngle(mVec3(0, 0, 1), 45);
    // Four rotations evenly spaced about one axis must meet in the middle at half the full angle,
    // 45 of 90 degrees.
    EXPECT_LT(QuatDistance(ToEigen(r), ToEigen(half)), 1e-5f);
    mBezierCurve::Bezier3Quat(1.0f, q, sizeof(mQuat), &r);
    EXPECT_LT(QuatDistance(ToEigen(r), ToEigen(q[3])), 1e-6f);
}

TEST(mCubicHermiteCurve, SegmentsEndsAndDerivative)
{
    const mVec3 pts[3] = {mVec3(0, 0, 0), mVec3(4, 0, 0), mVec3(4, 4, 0)};
    const mVec3 outT[3] = {mVec3(4, 0, 0), mVec3(0, 4, 0), mVec3(0, 0, 0)};
    // In-tangents are indexed by segment, not by the key they arrive at: segment 1, from point 1
    // to point 2, ends with inT[1]. The zero in the last entry would show up if index 2 were used.
    const mVec3 inT[3] = {mVec3(4, 0, 0), mVec3(0, 4, 0), mVec3(0, 0, 0)};
    mVec3 out, d;
    struct Case
    {
        float u;
        mVec3 want;
    };
    // Parameters outside 0 to 2 are held at the end points. At 0.5 the two equal tangents cancel,
    // leaving the midpoint (2, 0, 0).
    const Case cases[] = {
        {-1.0f, pts[0]}, {0.0f, pts[0]}, {1.0f, pts[1]}, {2.0f, pts[2]}, {7.0f, pts[2]}, {0.5f, mVec3(2, 0, 0)},
    };
    for (const Case& c : cases)
    {
        mCubicHermiteCurve::TangentSpline(c.u, pts, 3, sizeof(mVec3), outT, inT, sizeof(mVec3), &out);
        EXPECT_TRUE(out.ApproxEqual(c.want, 1e-6f)) << c.u;
    }
    // The derivative at a segment's start is its out-tangent, at its end the in-tangent.
    mCubicHermiteCurve::TangentSplineDerivative(1.0f, pts, 3, sizeof(mVec3), outT, inT, sizeof(mVec3), &d);
    EXPECT_TRUE(d.ApproxEqual(outT[1], 1e-6f));
    mCubicHermiteCurve::TangentSplineDerivative(2.0f, pts, 3, sizeof(mVec3), outT, inT, sizeof(mVec3), &d);
    EXPECT_TRUE(d.ApproxEqual(inT[1], 1e-6f));
    // The derivative matches a finite difference.
    mVec3 a, b;
    mCubicHermiteCurve::TangentSpline(1.3f, pts, 3, sizeof(mVec3), outT, inT, sizeof(mVec3), &a);
    mCubicHermiteCurve::TangentSpline(1.3002f, pts, 3, sizeof(mVec3), outT, inT, sizeof(mVec3), &b);
    mCubicHermiteCurve::TangentSplineDerivative(1.3001f, pts, 3, sizeof(mVec3), outT, inT, sizeof(mVec3), &d);
    mVec3 fd;
    fd.Sub(b, a);
    // Dividing by so small a step multiplies rounding errors by 5000, which is why the tolerance
    // below is loose.
    fd.Scale(1.0f / 0.0002f);
    EXPECT_TRUE(fd.ApproxEqual(d, 2e-2f));
    // One point, and none: no read outside the arrays.
    mCubicHermiteCurve::TangentSpline(0.7f, pts, 1, sizeof(mVec3), outT, inT, sizeof(mVec3), &out);
    EXPECT_EQ(out, pts[0]);
    mCubicHermiteCurve::TangentSpline(0.7f, pts, 0, sizeof(mVec3), outT, inT, sizeof(mVec3), &out);
    EXPECT_EQ(out, mVec3::Zero());
}

TEST(mCubicHermiteCurve, ClosestPointOnASegment)
{
    const mVec3 p0(0, 0, 0), p1(10, 0, 0), t0(10, 0, 0), t1(10, 0, 0); // a straight line at uniform speed
    mVec3 out;
    struct Case
    {
        mVec3 p;
        float t;
    };
    // Points beyond either end are held to t = 0 or 1. Elsewhere t is x / 10, as 3.1 gives 0.31.
    const Case cases[] = {{mVec3(5, 3, 0), 0.5f}, {mVec3(-4, 1, 0), 0.0f}, {mVec3(14, 1, 0), 1.0f},
                          {mVec3(3.1f, -2, 0), 0.31f}};
    for (const Case& c : cases)
    {
        float t = mCubicHermiteCurve::TangentSplineClosest(p0, p1, t0, t1, c.p, &out);
        EXPECT_NEAR(t, c.t, 1e-4f) << c.p.x;
        EXPECT_NEAR(out.x, 10.0f * c.t, 1e-3f);
        EXPECT_NEAR(out.y, 0.0f, 1e-5f);
    }
}

TEST(mCubicHermiteCurve, CardinalBasisSplinePassesThroughItsKeys)
{
    mBasis keys[4];
    keys[0].SetHPR(0, 0, 0);
    keys[1].SetHPR(40, 10, 0);
    keys[2].SetHPR(80, 0, 20);
    keys[3].SetHPR(100, -20, 20);
    for (int i = 0; i < 4; ++i)
    {
        mBasis out;
        mCubicHermiteCurve::CardinalBasisSpline(static_cast<float>(i), keys, 4, sizeof(mBasis), &out);
        EXPECT_TRUE(ToEigen(out).isApprox(ToEigen(keys[i]), 1e-4f)) << i;
    }
    // In between it stays a rotation and moves smoothly.
    mBasis prev;
    mCubicHermiteCurve::CardinalBasisSpline(0.0f, keys, 4, sizeof(mBasis), &prev);
    for (int k = 1; k <= 60; ++k)
    {
        mBasis out;
        mCubicHermiteCurve::CardinalBasisSpline(k * 0.05f, keys, 4, sizeof(mBasis), &out);
        Eigen::Matrix3f m = ToEigen(out);
        EXPECT_TRUE((m.transpose() * m).isIdentity(1e-4f)) << k;
        // For two rotations an angle apart this norm is 2 * sqrt(2) * sin(angle / 2), so 0.2
        // allows about 8 degrees per step of 0.05.
        EXPECT_LT((m - ToEigen(prev)).norm(), 0.2f) << k;
        prev = out;
    }
}
