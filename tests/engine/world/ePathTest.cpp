// Paths: distance and parameter on straight and spline rows, the arc-length
// fits, position, direction and orientation, the windowed closest-point
// search, the stored versions and the files that are refused.
#include "engine/world/ePath.h"

#include "core/cFile.h"
#include "math/mCubicHermiteCurve.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/world/TestPaths.h"
#include "tests/engine/world/WorldFiles.h"
#include "tests/support/TestStored.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Checks paths as rows of points, where a place is named either by its distance along the row or
// by a parameter t that counts segments, so that 1.5 is halfway through the second one of a
// straight row. Rows built by BuildPath come first, then rows read from stored blocks. Straight
// rows are compared with exact values, spline rows with a fine sum of chords and a separate
// least-squares solve. The file tests put kPathMarker after each block, to see that Read leaves
// the file at the block's end whether it accepts the path or not.
constexpr uint32_t kPathMarker = 0x600DF00D;

// The samples a segment's fit is made from: parameter and length fraction.
void Samples(const ePath& path, int s, std::vector<float>* u, std::vector<float>* a)
{
    const cArray<ePathPoint>& points = path.m_points[0];
    const cArray<ePathSplineSegment>& segments = path.m_segments[0];
    float sum = 0.0f;
    mVec3 previous = points[s].frame.position;
    // Takes 101 samples at steps of 0.01. The first adds no length, since at u = 0 the curve is at
    // the segment's own start point.
    for (int k = 0; k <= 100; ++k)
    {
        mVec3 p;
        u->push_back(static_cast<float>(k) / 100.0f);
        // The spline takes a parameter over the whole row, so the segment's index is added: u =
        // 0.5 in segment 2 is asked for as 2.5.
        mCubicHermiteCurve::TangentSpline(static_cast<float>(s) + u->back(), &points[0].frame.position,
                                          points.GetSize(), sizeof(ePathPoint), &segments[0].startTangent,
                                          &segments[0].endTangent, sizeof(ePathSplineSegment), &p);
        sum += p.Distance(previous);
        previous = p;
        a->push_back(sum);
    }
    // Dividing by the whole length turns the running sums into fractions from 0 to exactly 1,
    // which gives the fits their fixed end keys.
    for (float& v : *a)
        v /= sum;
}

// Inner keys of the cubic Bezier through the samples with fixed end keys,
// by Eigen's least-squares solve in double precision.
Eigen::Vector2d LeastSquaresKeys(const std::vector<float>& xs, const std::vector<float>& ys)
{
    const int n = static_cast<int>(xs.size());
    Eigen::MatrixXd m(n, 2);
    Eigen::VectorXd rhs(n);
    for (int k = 0; k < n; ++k)
    {
        // Each sample gives one equation: the two columns weigh the unknown inner keys, and the
        // share of the known end keys moves to the right-hand side. For x = y = 0.5 between end
        // keys 0 and 1, both weights are 0.375 and the right-hand side is 0.5 - 0.125 = 0.375,
        // which the keys 1/3 and 2/3 satisfy.
        const double x = xs[k], ix = 1.0 - x;
        m(k, 0) = 3 * x * ix * ix;
        m(k, 1) = 3 * x * x * ix;
        rhs(k) = ys[k] - ys.front() * ix * ix * ix - ys.back() * x * x * x;
    }
    // With 101 equations for two unknowns this gives the least-squares answer. QR works on the
    // matrix itself and not on its square, which keeps the precision that a comparison to 1e-6
    // needs.
    return m.colPivHouseholderQr().solve(rhs);
}

TEST(Paths, StraightRowsMapDistanceAndParameter)
{
    ePath path;
    // Both rows have three points, as the rows of one path must have the same count. The second
    // row starts with two points in the same place, which makes a segment of length 0.
    BuildPath(path, {StraightRow({0, 2, 6}), StraightRow({0, 0, 3})});
    ASSERT_EQ(path.GetLength(0), 6.0f);
    EXPECT_EQ(path.m_points[0][1].distance, 2.0f);
    const struct
    {
        int row;
        float distance, t;
    } toT[] = {{0, -1, 0}, {0, 0, 0}, {0, 1, 0.5f}, {0, 2, 1}, {0, 4, 1.5f}, {0, 6, 2}, {0, 7, 2},
               {1, 0, 0}, // a zero-length segment maps to its start
               {1, 1.5f, 1.5f}};
    // Distance 4 lies in the second segment, from 2 to 6, so t = 1 + (4 - 2) / 4 = 1.5. Distances
    // before the start or past the end are held to the row, at 0 and 2.
    for (const auto& c : toT)
        EXPECT_FLOAT_EQ(path.GetPathT(c.distance, c.row), c.t) << c.row << ": " << c.distance;
    const struct
    {
        int row;
        float t, distance;
    } toDistance[] = {{0, 0, 0}, {0, 0.5f, 1}, {0, 1.5f, 4}, {0, 2, 6}, {1, 0.5f, 0}, {1, 1.5f, 1.5f}};
    // The way back: t = 1.5 gives 2 + 0.5 * 4 = 4. On the zero-length segment t = 0.5 gives
    // distance 0, which maps to t = 0, so the two mappings do not undo each other there.
    for (const auto& c : toDistance)
        EXPECT_FLOAT_EQ(path.GetDistance(c.t, c.row), c.distance) << c.row << ": " << c.t;

    mVec3 p, tangent;
    path.GetPosAtT(1.5f, 0, &p);
    EXPECT_EQ(p, mVec3(4, 0, 0));
    path.GetPosAtT(2.0f, 0, &p);
    EXPECT_EQ(p, mVec3(6, 0, 0));
    // No segment begins at t = 2, the last point, so its direction has to come from the segment
    // that ends there.
    for (float t : {0.0f, 1.5f, 2.0f})
    {
        path.GetTangentAtT(t, 0, &tangent);
        EXPECT_EQ(tangent, mVec3(1, 0, 0)) << t;
    }
    path.GetTangentAtT(0.5f, 1, &tangent);
    EXPECT_EQ(tangent, mVec3(0, 0, 0)) << "a zero-length segment has no direction";
}

TEST(Paths, OnePointPathsAndRowsOutsideThePath)
{
    ePath path;
    // Even with nothing to copy from, a path gets one row with one point, so that there is a first
    // point to read.
    path.Reset(nullptr, false);
    ASSERT_EQ(path.GetNumRows(), 1);
    ASSERT_EQ(path.GetNumPoints(), 1);
    EXPECT_EQ(path.m_points[0][0].frame, mOCS::Identity());
    EXPECT_EQ(path.m_types[0], ePath::kTypeStraight);
    EXPECT_EQ(path.GetLength(0), 0.0f);
    path.m_points[0][0].frame.position.Set(1, 2, 3);

    for (float x : {0.0f, 0.5f, 10.0f})
        EXPECT_EQ(path.GetPathT(x, 0), 0.0f) << x;
    // The 9s show that GetTangentAtT writes the zero vector itself and does not just leave its
    // output alone.
    mVec3 p, tangent(9, 9, 9);
    path.GetPosAtT(0.0f, 0, &p);
    EXPECT_EQ(p, mVec3(1, 2, 3));
    path.GetTangentAtT(0.0f, 0, &tangent);
    EXPECT_EQ(tangent, mVec3(0, 0, 0)) << "one point has no direction";
    float d2 = -1.0f;
    // There is no segment to scan, so the answer is the start distance and the point there: 7 - 3
    // = 4 in height, squared 16.
    EXPECT_EQ(path.FindClosestPoint(mVec3(1, 2, 7), 0, 0.0f, 0.0f, true, 1.0f, &d2), 0.0f);
    EXPECT_EQ(d2, 16.0f);

    // Rows the path does not have answer nothing.
    for (int r : {-1, 1})
    {
        // On the first round p still holds (1, 2, 3), so the zeros show that the output is written
        // even for a row that does not exist. FindClosestPoint hands back the distance it was told
        // to start from.
        path.GetPosAtT(0.0f, r, &p);
        EXPECT_EQ(p, mVec3(0, 0, 0));
        EXPECT_EQ(path.GetPathT(1.0f, r), 0.0f);
        EXPECT_EQ(path.GetDistance(0.0f, r), 0.0f);
        EXPECT_EQ(path.FindClosestPoint(p, r, 0.5f, 1.0f, true, 1.0f, &d2), 0.5f);
    }

    // An emptied row 0 gets one point back.
    path.m_points[0].RemoveAll();
    path.Reset(nullptr, true);
    EXPECT_EQ(path.GetNumPoints(), 1);
}

TEST(Paths, SplineRowsMeasureAlongTheCurveAndMapBothWays)
{
    ePath path;
    BuildPath(path, {CurveRow()});
    const cArray<ePathPoint>& points = path.m_points[0];
    const int n = points.GetSize();
    for (int s = 0; s + 1 < n; ++s)
    {
        const ePathSplineSegment& segment = path.m_segments[0][s];
        EXPECT_EQ(segment.flags[0], 0x40) << "only the out-of-date bit is cleared";
        EXPECT_EQ(segment.flags[1], 0x01);
        // The length along the curve, from a fine sum.
        double fine = 0.0;
        mVec3 previous = points[s].frame.position;
        // Adds 10000 short chords per segment; at k = 10000 the parameter is s + 1, the next
        // point.
        for (int k = 1; k <= 10000; ++k)
        {
            mVec3 p;
            path.GetPosAtT(static_cast<float>(s) + static_cast<float>(k) / 10000.0f, 0, &p);
            fine += p.Distance(previous);
            previous = p;
        }
        // The stored distances must follow the curve: within one part in 10000 of the fine sum,
        // and longer than the straight line between the two points.
        const float gap = points[s + 1].distance - points[s].distance;
        EXPECT_NEAR(gap, fine, fine * 1e-4) << s;
        EXPECT_GT(gap, points[s].frame.position.Distance(points[s + 1].frame.position)) << s;
    }
    EXPECT_EQ(path.GetLength(0), points[n - 1].distance);

    const float length = path.GetLength(0);
    // The two mappings are separate cubic fits and not exact inverses, so a round trip may be off
    // by 0.03, about 0.6 percent of a segment.
    for (float x = 0.0f; x <= length; x += length / 97.0f)
        EXPECT_NEAR(path.GetDistance(path.GetPathT(x, 0), 0), x, 0.03f) << x; // segments are about 5 long
    // The end carries no fitting error: the last parameter gives exactly the length.
    EXPECT_EQ(path.GetDistance(static_cast<float>(n - 1), 0), length);

    // Segments whose data is up to date count their chords.
    path.CalculateDistances(0);
    // The build cleared the out-of-date bits, so the second pass gives 5 + 5 + 5.657 = 15.657. It
    // overwrites the arc lengths and therefore has to stay behind the checks that need them.
    EXPECT_FLOAT_EQ(path.GetLength(0), 5.0f + 5.0f + std::sqrt(32.0f));
}

TEST(Paths, ArcLengthKeysAreTheLeastSquaresFits)
{
    ePath path;
    BuildPath(path, {CurveRow()});
    for (int s = 0; s < 3; ++s)
    {
        std::vector<float> u, a;
        Samples(path, s, &u, &a);
        const ePathSplineSegment& segment = path.m_segments[0][s];
        // The same samples serve both directions: with the parameter as x the fit gives the length
        // fraction, and with the two swapped it gives the parameter for a fraction.
        const Eigen::Vector2d toFraction = LeastSquaresKeys(u, a);
        const Eigen::Vector2d toParameter = LeastSquaresKeys(a, u);
        EXPECT_NEAR(segment.parameterToFraction[0], toFraction[0], 1e-6) << s;
        EXPECT_NEAR(segment.parameterToFraction[1], toFraction[1], 1e-6) << s;
        EXPECT_NEAR(segment.fractionToParameter[0], toParameter[0], 1e-6) << s;
        EXPECT_NEAR(segment.fractionToParameter[1], toParameter[1], 1e-6) << s;
    }
}

TEST(Paths, PositionDirectionAndOrientation)
{
    mBasis turned;
    turned.SetH(90.0f);
    ePath path;
    RowSpec straight = StraightRow({0, 4, 8, 12});
    // One orientation per point, with headings 0, 90, 90 and 0. Halfway through the first segment
    // that makes 45, while the second segment holds 90 throughout. The curve gets the same four.
    straight.bases = {mBasis::Identity(), turned, turned, mBasis::Identity()};
    RowSpec curve = CurveRow();
    curve.bases = straight.bases;
    BuildPath(path, {straight, curve});

    mVec3 p, tangent;
    mBasis b;
    float h, pitch, r;
    path.GetPosAtT(0.25f, 0, &p);
    EXPECT_EQ(p, mVec3(1, 0, 0));
    path.GetBasisAtT(0.5f, 0, &b);
    b.GetHPR(&h, &pitch, &r);
    EXPECT_NEAR(h, 45.0f, 1e-3f);
    path.GetBasisAtT(1.5f, 0, &b);
    b.GetHPR(&h, &pitch, &r);
    EXPECT_NEAR(h, 90.0f, 1e-3f);

    // The spline passes through its points, leaves along its tangents and
    // turns through the points' orientations.
    for (int i = 0; i < 4; ++i)
    {
        path.GetPosAtT(static_cast<float>(i), 1, &p);
        EXPECT_TRUE(p.ApproxEqual(curve.positions[i], 1e-5f)) << i;
        path.GetBasisAtT(static_cast<float>(i), 1, &b);
        b.GetHPR(&h, &pitch, &r);
        EXPECT_NEAR(h, i == 1 || i == 2 ? 90.0f : 0.0f, 1e-2f) << i;
    }
    path.GetTangentAtT(0.0f, 1, &tangent);
    // GetTangentAtT returns unit vectors, so the stored tangent is normalised before the
    // comparison. Each segment has a pair: the first leaves its start, the second arrives at its
    // end.
    mVec3 expected = curve.tangents[0].first;
    expected.Normalize();
    EXPECT_TRUE(tangent.ApproxEqual(expected, 1e-6f));
    // t = 3 is the last of the four points, so the answer is the arriving tangent of segment 2.
    path.GetTangentAtT(3.0f, 1, &tangent);
    expected = curve.tangents[2].second;
    expected.Normalize();
    EXPECT_TRUE(tangent.ApproxEqual(expected, 1e-6f));

    // A spline row built without its segments stands at its first point.
    path.m_segments[1].RemoveAll();
    // A t well inside the row shows that the fallback does not depend on t. The segments are gone
    // from here on, so checks of the curve itself belong above.
    path.GetPosAtT(2.5f, 1, &p);
    EXPECT_EQ(p, curve.positions[0]);
    path.GetTangentAtT(2.5f, 1, &tangent);
    EXPECT_EQ(tangent, mVec3(0, 0, 0));
}

TEST(Paths, ClosestPointScansWholeSegmentsInTheWindow)
{
    ePath path;
    BuildPath(path, {StraightRow({0, 1, 2, 3, 4, 5})});
    RowSpec flat = CurveRow();
    ePath curve;
    BuildPath(curve, {flat});
    struct Case
    {
        const char* what;
        const ePath* path;
        float from, to, window;
        mVec3 query;
        bool use3D;
        float distance, distSq;
    };
    // The scan takes each segment that the range touches as a whole. From 1.3 to 3.2 it covers 1
    // to 4, so a query at 0.5 gets 1 and one at 4.5 gets 4, both 0.5 away, squared 0.25. A window
    // of 1 from 1.3 reaches 2.3, so the scan ends with the segment from 2 to 3: the query at 4.5
    // gets 3, and 1.5 squared is 2.25. If nothing is scanned, the start distance itself is the
    // answer.
    const Case cases[] = {
        {"forward scans 1, 2, 3: not 0", &path, 1.3f, 3.2f, 10, {0.5f, 0, 0}, true, 1.0f, 0.25f},
        {"forward scans 1, 2, 3: not 4", &path, 1.3f, 3.2f, 10, {4.5f, 0, 0}, true, 4.0f, 0.25f},
        {"forward, inside", &path, 1.3f, 3.2f, 10, {2.5f, 1, 0}, true, 2.5f, 1.0f},
        {"backward scans 3, 2, 1: not 0", &path, 3.2f, 1.3f, 10, {0.5f, 0, 0}, true, 1.0f, 0.25f},
        {"backward scans 3, 2, 1: not 4", &path, 3.2f, 1.3f, 10, {4.5f, 0, 0}, true, 4.0f, 0.25f},
        {"the window ends the scan", &path, 1.3f, 4.5f, 1, {4.5f, 0, 0}, true, 3.0f, 2.25f},
        {"the window backward", &path, 3.5f, 0.0f, 1, {0.2f, 0, 0}, true, 2.0f, 3.24f},
        {"from = to on a boundary scans nothing", &path, 2.0f, 2.0f, 5, {2.5f, 0, 0}, true, 2.0f, 0.25f},
        {"high above, horizontally", &path, 0.0f, 5.0f, 5, {2.5f, 0, 10}, false, 2.5f, 0.0f},
        {"high above, in 3-D", &path, 0.0f, 5.0f, 5, {2.5f, 0, 10}, true, 2.5f, 100.0f},
        {"a spline's start, from above", &curve, 0.0f, 100.0f, 100, {0, 0, 50}, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        float d2 = -1.0f;
        EXPECT_NEAR(c.path->FindClosestPoint(c.query, 0, c.from, c.to, c.use3D, c.window, &d2), c.distance, 1e-4f)
            << c.what;
        EXPECT_NEAR(d2, c.distSq, 1e-4f) << c.what;
    }

    // On a spline, a point above the curve is found where it lies.
    for (float t : {0.4f, 1.5f, 2.7f})
    {
        mVec3 on;
        curve.GetPosAtT(t, 0, &on);
        mVec3 above = on;
        above.z = 30.0f;
        float d2 = -1.0f;
        // With use3D false the height of 30 drops out, so the curve point straight below must be
        // found. GetDistance turns the t it was made from into the distance to compare with.
        const float found = curve.FindClosestPoint(above, 0, 0.0f, curve.GetLength(0), false, 100.0f, &d2);
        EXPECT_NEAR(found, curve.GetDistance(t, 0), 0.005f) << t;
        EXPECT_LT(d2, 1e-3f) << t;
    }
}

using PathFiles = ObjectFileFixture;

TEST_F(PathFiles, VersionOneIsOneStraightRow)
{
    ObjectFileWriter w;
    // Each point carries its distance: 5 after the step of 3 and 4, and 7 after another 2 in
    // height. The last argument is the length of the row.
    WorldFiles::PathBlockVersion1(w, {{{0, 0, 0}}, {{3, 4, 0}, {}, {}, {}, 5}, {{3, 4, 2}, {}, {}, {}, 7}}, 7);
    w.U32(kPathMarker);
    auto file = Open(w);
    ePath path;
    ASSERT_TRUE(path.Read(*file, nullptr));
    EXPECT_EQ(ReadMarker(*file), kPathMarker);
    ASSERT_EQ(path.GetNumRows(), 1);
    ASSERT_EQ(path.GetNumPoints(), 3);
    EXPECT_EQ(path.m_segments.GetSize(), 1);
    // A straight row needs no segments but still has its empty entry, because m_segments has one
    // array per row.
    EXPECT_EQ(path.m_segments[0].GetSize(), 0);
    EXPECT_EQ(path.m_types[0], ePath::kTypeStraight);
    EXPECT_EQ(path.GetLength(0), 7.0f);
    const mVec3 positions[] = {mVec3(0, 0, 0), mVec3(3, 4, 0), mVec3(3, 4, 2)};
    const float distances[] = {0, 5, 7};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(path.m_points[0][i].frame.position, positions[i]) << i;
        // The points were given no axes, so the reader has to supply the identity.
        EXPECT_EQ(path.m_points[0][i].frame.basis.right, mVec3(1, 0, 0)) << i;
        EXPECT_EQ(path.m_points[0][i].frame.basis.forward, mVec3(0, 1, 0)) << i;
        EXPECT_EQ(path.m_points[0][i].frame.basis.up, mVec3(0, 0, 1)) << i;
        EXPECT_EQ(path.m_points[0][i].distance, distances[i]) << i;
    }
    // Distance 6 is halfway between the stored 5 and 7, hence halfway through the second segment.
    EXPECT_FLOAT_EQ(path.GetPathT(6.0f, 0), 1.5f);
}

TEST_F(PathFiles, VersionTwoHoldsEveryRow)
{
    WorldFiles::Path stored;
    // The order is position, right, forward, up and distance. The second row begins with b, at
    // distance 5, where measuring would start from 0, so the checks show that Read keeps the
    // stored distances.
    WorldFiles::PathPoint a{{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, 0};
    WorldFiles::PathPoint b{{4, 6, 3}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, 5};
    WorldFiles::PathSegment s;
    s.parameterToFraction = {0.25f, 0.5f};
    s.fractionToParameter = {0.375f, 0.625f};
    s.startTangent = {1, 2, 3};
    s.endTangent = {4, 5, 6};
    s.flags = {0x12, 0x34};
    stored.rows = {{a, b}, {b, a}};
    // The straight row has an empty list, and the spline row of two points has the one segment it
    // needs.
    stored.segments = {{}, {s}};
    stored.lengths = {5, 6};
    stored.types = {0, 1};
    ObjectFileWriter w;
    WorldFiles::PathBlock(w, stored, "Route");
    w.U32(kPathMarker);
    auto file = Open(w);
    ePath path;
    ASSERT_TRUE(path.Read(*file, nullptr));
    EXPECT_EQ(ReadMarker(*file), kPathMarker);
    EXPECT_STREQ(path.GetName(), "Route");
    ASSERT_EQ(path.GetNumRows(), 2);
    const ePathPoint& p = path.m_points[1][0];
    EXPECT_EQ(p.frame.position, mVec3(4, 6, 3));
    EXPECT_EQ(p.frame.basis.right, mVec3(1, 0, 0));
    EXPECT_EQ(p.frame.basis.forward, mVec3(0, 0, 1));
    EXPECT_EQ(p.frame.basis.up, mVec3(0, -1, 0));
    EXPECT_EQ(p.distance, 5.0f);
    ASSERT_EQ(path.m_segments[1].GetSize(), 1);
    const ePathSplineSegment& seg = path.m_segments[1][0];
    EXPECT_EQ(seg.parameterToFraction[0], 0.25f);
    EXPECT_EQ(seg.parameterToFraction[1], 0.5f);
    EXPECT_EQ(seg.fractionToParameter[0], 0.375f);
    EXPECT_EQ(seg.fractionToParameter[1], 0.625f);
    EXPECT_EQ(seg.startTangent, mVec3(1, 2, 3));
    EXPECT_EQ(seg.endTangent, mVec3(4, 5, 6));
    EXPECT_EQ(seg.flags[0], 0x12);
    EXPECT_EQ(seg.flags[1], 0x34);
    EXPECT_EQ(path.GetLength(1), 6.0f);
    EXPECT_EQ(path.m_types[1], ePath::kTypeSpline);

    // Copies hold the same rows in arrays of their own.
    ePath copy;
    copy.AssignCopy(&path);
    EXPECT_STREQ(copy.GetName(), "Route");
    ASSERT_EQ(copy.GetNumRows(), 2);
    // Shared arrays would let a change to one path, or its destruction, reach the other.
    EXPECT_NE(copy.m_points[1].GetData(), path.m_points[1].GetData());
    EXPECT_EQ(copy.m_points[1][0].frame, p.frame);
    EXPECT_EQ(copy.m_segments[1][0].endTangent, mVec3(4, 5, 6));
    EXPECT_EQ(copy.GetLength(1), 6.0f);
    EXPECT_EQ(copy.m_types[1], ePath::kTypeSpline);
}

TEST_F(PathFiles, PathsWhoseRowsDoNotHoldTogetherAreRefused)
{
    WorldFiles::PathPoint a{{0, 0, 0}}, b{{1, 0, 0}}, c{{2, 0, 0}};
    WorldFiles::PathSegment s;
    // Rows, segments, lengths and types have one entry per row. Row 1 is a spline, so its three
    // points need exactly two segments; row 0 is straight, and its segments are not counted.
    const WorldFiles::Path good{{{a, b, c}, {a, b, c}}, {{}, {s, s}}, {2, 2}, {0, 1}};
    struct Case
    {
        const char* what;
        std::function<void(WorldFiles::Path&)> change;
        bool accepted = false;
        uint32_t version = 2;
    };
    // Apart from the accepted ones, each case breaks one rule. The case of an empty row 0 empties
    // both rows, so the refusal cannot come from unequal lengths.
    const Case cases[] = {
        {"nothing wrong", [](WorldFiles::Path&) {}, true},
        {"rows of unequal length", [&](WorldFiles::Path& p) { p.rows[1].pop_back(); }},
        {"a longer second row", [&](WorldFiles::Path& p) { p.rows[1].push_back(c); }},
        {"a spline row short of a segment", [](WorldFiles::Path& p) { p.segments[1].pop_back(); }},
        {"a spline row with a segment too many", [&](WorldFiles::Path& p) { p.segments[1].push_back(s); }},
        {"a straight row may carry segments", [&](WorldFiles::Path& p) { p.segments[0].push_back(s); }, true},
        {"an empty row 0", [](WorldFiles::Path& p) { p.rows = {{}, {}}; p.segments = {{}, {}}; }},
        {"no rows", [](WorldFiles::Path& p) { p = {}; }},
        {"lengths of one row", [](WorldFiles::Path& p) { p.lengths.pop_back(); }},
        {"types of three rows", [](WorldFiles::Path& p) { p.types.push_back(0); }},
        {"segments of one row", [](WorldFiles::Path& p) { p.segments.pop_back(); }},
        {"version 3", [](WorldFiles::Path&) {}, false, 3},
    };
    for (const Case& k : cases)
    {
        // Each case changes a fresh copy, so that no change carries over into the next one.
        WorldFiles::Path stored = good;
        k.change(stored);
        ObjectFileWriter w;
        WorldFiles::PathBlock(w, stored, "", k.version);
        w.U32(kPathMarker);
        auto file = Open(w);
        ePath path;
        EXPECT_EQ(path.Read(*file, nullptr), k.accepted) << k.what;
        // A refused block must still be passed over to its end, or the next thing in the file
        // would be read from the middle of it.
        EXPECT_EQ(ReadMarker(*file), kPathMarker) << k.what;
    }

    // A version-1 path of no points, and one cut off in its points.
    for (int count : {0, 3})
    {
        ObjectFileWriter w;
        w.BeginBlock(1);
        StoredWriter::ObjectPart(w, "");
        w.U32(count);
        // Three points are promised but only one is written: a position, a 32-bit word and a
        // distance. The block ends while points are still due.
        if (count)
            w.Vec3(0, 0, 0).U32(0).F32(0);
        w.F32(0);
        w.EndBlock();
        w.U32(kPathMarker);
        auto file = Open(w);
        ePath path;
        EXPECT_FALSE(path.Read(*file, nullptr)) << count;
        EXPECT_EQ(ReadMarker(*file), kPathMarker) << count;
    }
}

TEST(Paths, RunTimePathsAreNamedAndMeasured)
{
    ePath path;
    BuildPath(path, {StraightRow({0, 0, 0})});
    path.m_points[0][1].frame.position.Set(3, 4, 0);
    path.m_points[0][2].frame.position.Set(3, 4, 12);
    // Moving the points did not update their distances, which were measured while all three lay at
    // 0. This call adds up 5 for the first step and 12 for the second.
    path.CalculateDistances(0);
    EXPECT_EQ(path.m_points[0][1].distance, 5.0f);
    EXPECT_EQ(path.m_points[0][2].distance, 17.0f);
    EXPECT_EQ(path.GetLength(0), 17.0f);
    // Gives the path its name and marks it as loaded without a file being read.
    path.OnSpawned("NavMeshPath0000002A");
    EXPECT_STREQ(path.GetName(), "NavMeshPath0000002A");
    EXPECT_TRUE(path.IsLoaded());
}
} // namespace
