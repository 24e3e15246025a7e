/*
 * Tests rays against triangles, spheres, boxes, planes and capsules. Random cases are compared
 * with slower references written here, in double precision or one axis or triangle at a time, and
 * hand-made cases fix the rules for segment ends, back faces and starts inside a volume. A
 * negative length means an unlimited ray. The random tests also count their hits and misses, so
 * that a generator that stops producing useful cases fails too.
 */
#include "math/mLine.h"
#include "math/mRay.h"
#include "mEigenAdapter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Double-precision ray-plane-barycentric reference: the distance to the
// triangle's plane along the ray and the barycentric weights of the point.
struct RefHit
{
    bool hit;
    double t, u, v;
};

RefHit RefRayTriangle(const mRay& ray, const mVec3& p0, const mVec3& p1, const mVec3& p2, bool twoSided)
{
    // Everything is widened to double before the first subtraction, so the reference does not
    // share the rounding of the tested code.
    Eigen::Vector3d o = ToEigen(ray.origin).cast<double>(), d = ToEigen(ray.direction).cast<double>();
    Eigen::Vector3d a = ToEigen(p0).cast<double>(), e1 = ToEigen(p1).cast<double>() - a,
                    e2 = ToEigen(p2).cast<double>() - a;
    Eigen::Vector3d n = e1.cross(e2);
    double dn = d.dot(n);
    RefHit r{false, 0, 0, 0};
    // The ray meets the front when its direction runs against the normal e1 x e2, that is when dn
    // is negative. Zero means a parallel ray or a triangle without area, and both would divide by
    // zero below.
    if (dn == 0 || (dn > 0 && !twoSided))
        return r;
    r.t = (a - o).dot(n) / dn;
    Eigen::Vector3d q = o + d * r.t - a;
    // Solve q = u*e1 + v*e2.
    Eigen::Matrix<double, 3, 2> m;
    m << e1, e2;
    // Three equations for two unknowns are solved by least squares; q lies in the triangle's
    // plane, so the fit is exact up to rounding. Here u is the weight of p1, v that of p2, and p0
    // gets the rest.
    Eigen::Vector2d uv = m.colPivHouseholderQr().solve(q);
    r.u = uv.x();
    r.v = uv.y();
    // The ray's length is not looked at, so callers must use rays long enough to reach the
    // triangle.
    r.hit = r.t >= 0 && r.u >= 0 && r.v >= 0 && r.u + r.v <= 1;
    return r;
}

} // namespace

TEST(mRay, TrianglesAgreeWithDoubleReference)
{
    TestRandom rnd(2121);
    int hits = 0, checked = 0;
    for (int i = 0; i < 5000; ++i)
    {
        mTriangle tri;
        tri.Set(rnd.Vec(-5, 5), rnd.Vec(-5, 5), rnd.Vec(-5, 5), 0);
        // Aim near the triangle so that about half the rays hit.
        mVec3 origin = rnd.Vec(-8, 8), target, dir;
        // The three weights add up to 1.5 on average, and the factor 0.6 below brings that to 0.9,
        // close to the 1 of a point in the triangle's plane.
        target.AddScaled(tri.P0, rnd.Uniform(0, 1), tri.P1, rnd.Uniform(0, 1), tri.P2, rnd.Uniform(0, 1));
        target.Scale(0.6f);
        dir.Sub(target, origin);
        dir.Normalize();
        // An origin is at most about 13.9 from zero and a corner at most about 8.7, so length 30
        // reaches any triangle and acts like the unlimited -1.
        mRay ray(origin, dir, rnd.Uniform(0, 1) < 0.2f ? -1.0f : 30.0f);
        bool twoSided = (i & 1) != 0;
        mRayTriHit hit;
        bool got = ray.Intersect(&tri, 1, twoSided, &hit);
        RefHit ref = RefRayTriangle(ray, tri.P0, tri.P1, tri.P2, twoSided);
        // Skip grazing cases where single precision may decide either way.
        mVec3 e1, e2, n;
        e1.Sub(tri.P1, tri.P0);
        e2.Sub(tri.P2, tri.P0);
        n.Cross(e1, e2);
        float area = n.Length();
        float margin = 1e-3f;
        // The sign flip makes one test serve both outcomes: a hit needs its smallest weight above
        // the margin, a miss needs it below minus the margin. Early returns of the reference leave
        // the weights at 0 and are skipped as well.
        bool clear = area > 0.5f && std::abs(ray.direction.Dot(n)) > 0.01f * area &&
                     std::min({ref.u, ref.v, 1 - ref.u - ref.v}) * (ref.hit ? 1 : -1) > margin &&
                     std::abs(ref.t) > margin;
        if (!clear)
            continue;
        ++checked;
        ASSERT_EQ(got, ref.hit) << i;
        if (!got)
            continue;
        ++hits;
        EXPECT_NEAR(hit.t, ref.t, 1e-3 * (1 + ref.t)) << i;
        EXPECT_NEAR(hit.u, ref.u, 1e-3) << i;
        EXPECT_NEAR(hit.v, ref.v, 1e-3) << i;
        mVec3 p;
        p.AddScaled(ray.origin, ray.direction, hit.t);
        // The point must be origin plus direction times t in the same float arithmetic, so it is
        // compared exactly.
        EXPECT_EQ(hit.point, p);
        n.Normalize();
        EXPECT_TRUE(hit.normal.ApproxEqual(n, 1e-5f));
    }
    // These floors make sure that the skipping above has left enough cases to mean something.
    EXPECT_GT(hits, 200);
    EXPECT_GT(checked, 2000);
}

TEST(mRay, NearestOfManyTrianglesAndIndexedForm)
{
    // Three parallel squares across the ray at y = 3, 1, 2 (two triangles each).
    std::vector<mVec3> verts;
    std::vector<uint16_t> idx;
    std::vector<mTriangle> tris;
    // The nearest square stands in the middle of the list, so neither the first nor the last hit
    // found can pass for the nearest.
    for (float y : {3.0f, 1.0f, 2.0f})
    {
        uint16_t b = static_cast<uint16_t>(verts.size());
        // Wound so that the front faces -Y (toward the ray's origin).
        verts.push_back(mVec3(-1, y, -1));
        verts.push_back(mVec3(-1, y, 1));
        verts.push_back(mVec3(1, y, 1));
        verts.push_back(mVec3(1, y, -1));
        // Corners 0, 2, 1 have edges (2, 0, 2) and (0, 0, 2), whose cross product is (0, -4, 0),
        // facing the ray.
        for (uint16_t k : {0, 2, 1, 0, 3, 2})
            idx.push_back(static_cast<uint16_t>(b + k));
    }
    for (size_t t = 0; t < idx.size(); t += 3)
    {
        mTriangle tri;
        tri.Set(verts[idx[t]], verts[idx[t + 1]], verts[idx[t + 2]], 0);
        tris.push_back(tri);
    }
    mRay ray(mVec3(0.2f, -5, 0.3f), mVec3(0, 1, 0), -1.0f);
    mRayTriHit hit;
    ASSERT_TRUE(ray.Intersect(tris.data(), static_cast<int>(tris.size()), false, &hit));
    // From y = -5 to the square at y = 1.
    EXPECT_EQ(hit.t, 6.0f);
    EXPECT_EQ(hit.normal, mVec3(0, -1, 0));
    ASSERT_TRUE(ray.Intersect(verts.data(), idx.data(), static_cast<int>(tris.size()), false, &hit));
    EXPECT_EQ(hit.t, 6.0f);
    // The result points into the caller's index array. The square at y = 1 was added second, so
    // its triangles start at entries 6 and 9.
    EXPECT_TRUE(hit.indices == &idx[6] || hit.indices == &idx[9]);
    // Too short to reach any.
    mRay shortRay(mVec3(0.2f, -5, 0.3f), mVec3(0, 1, 0), 5.0f);
    EXPECT_FALSE(shortRay.Intersect(tris.data(), static_cast<int>(tris.size()), false, &hit));
    // From behind: only two-sided tests see them, and the normal keeps the winding.
    mRay behind(mVec3(0.2f, 9, 0.3f), mVec3(0, -1, 0), -1.0f);
    EXPECT_FALSE(behind.Intersect(tris.data(), static_cast<int>(tris.size()), false, &hit));
    ASSERT_TRUE(behind.Intersect(tris.data(), static_cast<int>(tris.size()), true, &hit));
    // From y = 9 the first square met is the one at y = 3, again 6 away.
    EXPECT_EQ(hit.t, 6.0f);
    EXPECT_EQ(hit.normal, mVec3(0, -1, 0));
    // Along the plane, and against a triangle of no area: never.
    mRay along(mVec3(-5, 1, 0), mVec3(1, 0, 0), -1.0f);
    EXPECT_FALSE(along.Intersect(tris.data(), static_cast<int>(tris.size()), true, &hit));
    mTriangle flat;
    // Three points on one line give a zero normal, so even a two-sided test has no plane to hit.
    flat.Set(mVec3(0, 1, 0), mVec3(1, 1, 0), mVec3(2, 1, 0), 0);
    EXPECT_FALSE(ray.Intersect(&flat, 1, true, &hit));
}

namespace
{
// A mesh's triangle records: three vertex indices first, other words after.
struct StridedTriangle
{
    uint16_t vertex[3];
    // Filled with random values, so a wrong stride or a read past the three indices would pick
    // wrong vertices.
    uint16_t other[5];
};
} // namespace

TEST(mRay, RecordTrianglesAnswerAsSingleTestsKeepingTheNearestFiniteHit)
{
    const float nan = std::nanf(""), inf = INFINITY;
    TestRandom rnd(5151);
    int hits = 0, misses = 0, nonFinite = 0;
    for (int i = 0; i < 20000; ++i)
    {
        std::vector<mVec3> verts;
        for (int v = 0; v < 12; ++v)
            verts.push_back(rnd.Vec(-3.0f, 3.0f));
        // Some meshes hold coordinates whose products overflow.
        if (i % 7 == 0)
            verts[rnd.gen() % verts.size()] = mVec3(3e30f, -3e30f, 3e30f);
        std::vector<StridedTriangle> records(1 + rnd.gen() % 9);
        for (StridedTriangle& r : records)
        {
            // Indices may repeat within a record, which yields triangles without area among the
            // ordinary ones.
            for (uint16_t& v : r.vertex)
                v = static_cast<uint16_t>(rnd.gen() % verts.size());
            for (uint16_t& w : r.other)
                w = static_cast<uint16_t>(rnd.gen());
        }
        // Now and then the same triangle twice (the later one wins a tie).
        if (records.size() > 1 && i % 5 == 0)
            records.back() = records.front();
        // Aiming near a corner of the first triangle, pulled a little toward zero, gives a mix of
        // hits and misses.
        mVec3 target = verts[records[0].vertex[0]];
        target.Scale(0.8f);
        mVec3 origin = rnd.Vec(-6.0f, 6.0f), dir;
        dir.Sub(target, origin);
        dir.Normalize();
        const float lengths[] = {-1.0f, 2.0f, 20.0f, inf};
        mRay ray(origin, dir, lengths[rnd.gen() % 4]);
        if (i % 11 == 0)
            ray.origin[static_cast<int>(rnd.gen() % 3)] = nan;
        const bool twoSided = (i & 1) != 0;

        // The reference: one test per triangle along a ray shortened to each
        // hit kept; a hit is kept when its distance is at most the nearest
        // so far, which a NaN or infinite one never is.
        mRay shortened = ray;
        // Starting at FLT_MAX and not at infinity is what shuts out an infinite distance, since
        // infinity <= FLT_MAX is false.
        float distance = FLT_MAX;
        bool found = false;
        mVec3 point(0, 0, 0), normal(0, 0, 0);
        for (const StridedTriangle& r : records)
        {
            mRayTriHit one;
            if (!shortened.Intersect(verts[r.vertex[0]], verts[r.vertex[1]], verts[r.vertex[2]], twoSided, &one))
                continue;
            // The comparison is negated on purpose: with a NaN distance it is false, so the hit is
            // dropped, whereas one.t > distance would let it through.
            if (!(one.t <= distance))
            {
                ++nonFinite;
                continue;
            }
            // Later triangles are tested only up to this hit. An equal distance still passes the
            // check above, so the last of several tied triangles supplies the result.
            distance = shortened.length = one.t;
            point = one.point;
            normal = one.normal;
            found = true;
        }

        mRayTriHit hit;
        const bool got = ray.Intersect(verts.data(), records.data(), sizeof(StridedTriangle),
                                       static_cast<int>(records.size()), twoSided, &hit);
        ASSERT_EQ(got, found) << "case " << i;
        if (!found)
        {
            ++misses;
            continue;
        }
        ++hits;
        // Comparing bytes also tells 0 from -0. Only the first three floats of each vector are
        // compared, because the fourth word is not part of its value.
        ASSERT_EQ(std::memcmp(&hit.t, &distance, sizeof(float)), 0) << "case " << i;
        ASSERT_EQ(std::memcmp(&hit.point, &point, 3 * sizeof(float)), 0) << "case " << i;
        ASSERT_EQ(std::memcmp(&hit.normal, &normal, 3 * sizeof(float)), 0) << "case " << i;
    }
    // Hits, misses and single tests with a non-finite distance were all met.
    EXPECT_GT(hits, 2000);
    EXPECT_GT(misses, 2000);
    EXPECT_GT(nonFinite, 20);
}

TEST(mRay, SpheresInsideAndOutside)
{
    const mSphere s(mVec3(0, 10, 0), 2.0f);
    mRayVolHit hit;
    mRay out(mVec3(0, 0, 0), mVec3(0, 1, 0), -1.0f);
    EXPECT_TRUE(out.Intersect(s));
    ASSERT_TRUE(out.Intersect(s, &hit, false, false));
    // The sphere spans y = 8 to 12, so the entry is at 8, and the length of 7 used below falls
    // short.
    EXPECT_EQ(hit.t, 8.0f);
    EXPECT_EQ(hit.point, mVec3(0, 8, 0));
    EXPECT_EQ(hit.normal, mVec3(0, -1, 0));
    mRay shortRay(mVec3(0, 0, 0), mVec3(0, 1, 0), 7.0f);
    EXPECT_FALSE(shortRay.Intersect(s));
    EXPECT_FALSE(shortRay.Intersect(s, &hit, false, false));
    mRay away(mVec3(0, 0, 0), mVec3(0, -1, 0), -1.0f);
    EXPECT_FALSE(away.Intersect(s));
    // A segment of no length that starts outside touches nothing, though the line through it
    // would.
    mRay zero(mVec3(0, 0, 0), mVec3(0, 1, 0), 0.0f);
    EXPECT_FALSE(zero.Intersect(s));

    // From inside, the detailed test reports a hit only if the last flag is set. The flag before
    // it then chooses the exit, here 2 ahead at y = 12; without it t is 0.
    mRay in(mVec3(0, 10, 0), mVec3(0, 1, 0), 5.0f);
    EXPECT_TRUE(in.Intersect(s));
    EXPECT_FALSE(in.Intersect(s, &hit, true, false));
    ASSERT_TRUE(in.Intersect(s, &hit, true, true));
    EXPECT_EQ(hit.t, 2.0f);
    EXPECT_EQ(hit.point, mVec3(0, 12, 0));
    ASSERT_TRUE(in.Intersect(s, &hit, false, true));
    EXPECT_EQ(hit.t, 0.0f);
    // With t = 0 the point is still on the surface, behind the start, so it is not origin plus
    // direction times t.
    EXPECT_EQ(hit.point, mVec3(0, 8, 0));
    EXPECT_EQ(hit.normal, mVec3(0, -1, 0));
}

TEST(mRay, BoxesSlabsAndInsideRules)
{
    const mBox b(mVec3(-1, 4, -1), mVec3(1, 6, 1));
    mRayVolHit hit;
    mRay r(mVec3(0, 0, 0), mVec3(0, 1, 0), -1.0f);
    EXPECT_TRUE(r.Intersect(b));
    ASSERT_TRUE(r.Intersect(b, &hit, false, false));
    EXPECT_EQ(hit.t, 4.0f);
    EXPECT_EQ(hit.normal, mVec3(0, -1, 0));
    EXPECT_EQ(hit.point, mVec3(0, 4, 0));

    mRay shortRay(mVec3(0, 0, 0), mVec3(0, 1, 0), 3.0f);
    EXPECT_FALSE(shortRay.Intersect(b));
    EXPECT_FALSE(shortRay.Intersect(b, &hit, false, false));
    // The ray does not move in x and lies outside the box there, so it must be refused although
    // its y range overlaps.
    mRay parallelOutside(mVec3(2, 0, 0), mVec3(0, 1, 0), -1.0f);
    EXPECT_FALSE(parallelOutside.Intersect(b));
    EXPECT_FALSE(parallelOutside.Intersect(b, &hit, false, false));
    mRay away(mVec3(0, 0, 0), mVec3(0, -1, 0), -1.0f);
    EXPECT_FALSE(away.Intersect(b));

    mVec3 diag(1, 1, 0);
    diag.Normalize();
    mRay slanted(mVec3(-5, 1, 0), diag, -1.0f);
    ASSERT_TRUE(slanted.Intersect(b, &hit, false, false));
    // The y slab is entered earlier, after 3 * sqrt(2), so the x face is the last one crossed and
    // supplies the normal.
    EXPECT_NEAR(hit.t, 4.0f * std::sqrt(2.0f), 1e-5f); // enters through x = -1 at y = 5
    EXPECT_EQ(hit.normal, mVec3(-1, 0, 0));

    // The same inside rules as for spheres: the exit is 1 ahead at y = 6, and the form with t = 0
    // reports the face behind, at y = 4.
    mRay in(mVec3(0, 5, 0), mVec3(0, 1, 0), 10.0f);
    EXPECT_TRUE(in.Intersect(b));
    EXPECT_FALSE(in.Intersect(b, &hit, true, false));
    ASSERT_TRUE(in.Intersect(b, &hit, true, true));
    EXPECT_EQ(hit.t, 1.0f);
    EXPECT_EQ(hit.point, mVec3(0, 6, 0));
    EXPECT_EQ(hit.normal, mVec3(0, 1, 0));
    ASSERT_TRUE(in.Intersect(b, &hit, false, true));
    EXPECT_EQ(hit.t, 0.0f);
    EXPECT_EQ(hit.point, mVec3(0, 4, 0));
    EXPECT_EQ(hit.normal, mVec3(0, -1, 0));

    // A zero-size box is hit like a point.
    mBox point(mVec3(0, 5, 0), mVec3(0, 5, 0));
    // Entry and exit fall together at 5, and equal values still count as overlapping.
    EXPECT_TRUE(r.Intersect(point));
    mRay zero(mVec3(0, 0, 0), mVec3::Zero(), 0.0f);
    EXPECT_FALSE(zero.Intersect(b, &hit, true, true));
}

// The segment-box test written axis by axis, as the slab test defines it.
bool SlabReference(const mRay& r, const mBox& b)
{
    // When Contains answers 2 the ray hits at once, whatever its length or direction, even if it
    // does not move at all.
    if (b.Contains(r.origin) == 2)
        return true;
    const mVec3 c = b.GetCenter(), h = b.GetHalfExtent();
    float lo = -3.4028235e38f, hi = 3.4028235e38f;
    bool measured = false;
    for (int i = 0; i < 3; ++i)
    {
        const float e = c[i] - r.origin[i], d = r.direction[i];
        // Dividing by such a small component is avoided; the origin just has to lie between the
        // two faces, with the faces included. A NaN component fails this comparison and goes on to
        // the division.
        if (std::fabs(d) <= 0.00001f)
        {
            if (r.origin[i] < b.min[i] || r.origin[i] > b.max[i])
                return false;
            continue;
        }
        // Distances to the two faces across this axis. A box from y = 4 to 6 seen from 0 along +Y
        // has e = 5 and h = 1, so they are 6 and 4.
        const float t1 = (e + h[i]) / d, t2 = (e - h[i]) / d;
        // Both faces are behind the start or touch it, so the ray leaves the box on this axis.
        if (t1 <= 0.0f && t2 <= 0.0f)
            return false;
        const float nearT = mMin(t1, t2), farT = mMax(t1, t2);
        // The first measured axis is taken without a comparison, so a NaN there stays in lo: no
        // later value compares greater than NaN.
        if (!measured || nearT > lo)
            lo = nearT;
        measured = true;
        hi = mMin(hi, farT);
    }
    // The ray is in the box only while it is between the faces on every measured axis, from the
    // largest entry to the smallest exit. If no axis was measured, the ray does not move and can
    // hit only through the Contains check.
    if (!measured || hi < lo || hi < 0.0f)
        return false;
    // For a limited ray the entry must lie from 0 to the length, both included: an entry at 4 is
    // hit with length 4 but not with 3. A NaN entry fails here for any limited ray.
    return r.length < 0.0f || (lo >= 0.0f && lo <= r.length);
}

// The slab distance at which the reference enters the box (for lengths that
// end exactly there).
float SlabEntry(const mRay& r, const mBox& b)
{
    const mVec3 c = b.GetCenter(), h = b.GetHalfExtent();
    // Starting at 0 keeps the entry from being negative when the box reaches behind the origin.
    float lo = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(r.direction[i]) > 0.00001f)
            lo = mMax(lo, mMin((c[i] - r.origin[i] + h[i]) / r.direction[i], (c[i] - r.origin[i] - h[i]) / r.direction[i]));
    return lo;
}

// The lanes of the prepared test give, for every ray, box and length, the
// answer of the axis-by-axis test: ties on faces and at the segment's end,
// axes the ray does not move along (at and around the 0.00001 threshold),
// empty, flat, infinite and NaN boxes, NaN rays, and whatever the unused
// fourth words of the box hold.
TEST(mRay, PreparedBoxTestAnswersAsTheSlabTest)
{
    const float nan = std::nanf(""), inf = INFINITY;
    const float coords[] = {-2.0f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 2.0f, 3.0f};
    // The first five are the near-zero values on both sides of the threshold. Picks limited to 5
    // rely on them staying in front.
    const float components[] = {0.0f, -0.0f, 0.00001f, -0.00001f, 0.0000101f, 0.6f, -0.6f, 0.8f, 1.0f, -1.0f};
    const float pads[] = {0.0f, nan, 1e-40f, -inf};
    const float odd[] = {nan, inf, -inf};
    TestRandom rnd(4141);
    auto pick = [&](const float* values, int n) { return values[rnd.gen() % static_cast<unsigned>(n)]; };
    int hits = 0, misses = 0;
    for (int i = 0; i < 200000; ++i)
    {
        mRay ray;
        mBox box;
        const int kind = i % 4;
        if (kind == 0)
        {
            // Points on a half-unit grid, so entries and faces tie exactly.
            ray.origin = mVec3(pick(coords, 8), pick(coords, 8), pick(coords, 8));
            // These directions are not normalized and may even be all zero.
            ray.direction = mVec3(pick(components, 10), pick(components, 10), pick(components, 10));
            mVec3 a(pick(coords, 8), pick(coords, 8), pick(coords, 8)), b(pick(coords, 8), pick(coords, 8),
                                                                         pick(coords, 8));
            // The corners are passed unordered, so the minimum may lie above the maximum on some
            // axes; about half the cases are then set again in sorted order.
            box.Set(a, b);
            if (rnd.gen() % 2)
                box.Set(mVec3(mMin(a.x, b.x), mMin(a.y, b.y), mMin(a.z, b.z)),
                        mVec3(mMax(a.x, b.x), mMax(a.y, b.y), mMax(a.z, b.z)));
        }
        else
        {
            ray.origin = rnd.Vec(-4.0f, 4.0f);
            ray.direction = rnd.Unit();
            // One component is replaced by a near-zero value, so the ray runs almost parallel to
            // two of the box's faces.
            if (kind == 2)
                ray.direction[static_cast<int>(rnd.gen() % 3)] = pick(components, 5);
            const mVec3 c = rnd.Vec(-3.0f, 3.0f), h = rnd.Vec(0.0f, 2.0f);
            box.Set(mVec3(c.x - h.x, c.y - h.y, c.z - h.z), mVec3(c.x + h.x, c.y + h.y, c.z + h.z));
        }
        switch (rnd.gen() % 8)
        {
        case 0: ray.length = -1.0f; break;
        case 1: ray.length = 0.0f; break;
        // A length ending exactly on the entry face must still hit, and the next smaller float in
        // the following case must not. If the entry is 0, that next float is negative and makes
        // the ray unlimited.
        case 2: ray.length = SlabEntry(ray, box); break;
        case 3: ray.length = std::nextafter(SlabEntry(ray, box), -inf); break;
        default: ray.length = rnd.Uniform(0.0f, 8.0f); break;
        }
        // The four spacings are different primes, so the odd values mostly come alone but
        // sometimes meet in one case.
        if (i % 97 == 0)
            box.min[static_cast<int>(rnd.gen() % 3)] = pick(odd, 3);
        if (i % 89 == 0)
            box.max[static_cast<int>(rnd.gen() % 3)] = pick(odd, 3);
        if (i % 101 == 0)
            ray.origin[static_cast<int>(rnd.gen() % 3)] = nan;
        if (i % 103 == 0)
            ray.direction[static_cast<int>(rnd.gen() % 3)] = nan;
        const float pad[2] = {pick(pads, 4), pick(pads, 4)};
        // Byte 12 is the word after x, y and z. It is written last, once the corners are final, so
        // nothing done to the box afterwards can replace the value.
        std::memcpy(reinterpret_cast<char*>(&box.min) + 12, &pad[0], 4);
        std::memcpy(reinterpret_cast<char*>(&box.max) + 12, &pad[1], 4);

        const bool expected = SlabReference(ray, box);
        // The length is passed separately from the ray the test was prepared from. The plain call
        // below must give the same answer too.
        ASSERT_EQ(mRayBoxTest(ray).Intersect(box, ray.length), expected)
            << "case " << i << ": origin " << testing::PrintToString(ray.origin) << ", direction "
            << testing::PrintToString(ray.direction) << ", length " << ray.length << ", box "
            << testing::PrintToString(box.min) << " - " << testing::PrintToString(box.max);
        ASSERT_EQ(ray.Intersect(box), expected) << "case " << i;
        (expected ? hits : misses) += 1;
    }
    // Both answers were met often.
    EXPECT_GT(hits, 5000);
    EXPECT_GT(misses, 20000);
}

TEST(mRay, PlanesFrontBackAndCopy)
{
    // The plane is z = 2 with its front toward +Z, so the ray from z = 5 meets it after 3.
    const mPlane p(mVec3(0, 0, 1), 2.0f);
    mRayVolHit hit;
    mRay down(mVec3(0, 0, 5), mVec3(0, 0, -1), 10.0f);
    ASSERT_TRUE(down.Intersect(p, &hit, false, false));
    EXPECT_EQ(hit.t, 3.0f);
    EXPECT_EQ(hit.point, mVec3(0, 0, 2));
    ASSERT_TRUE(down.Intersect(p, &hit, true, false));
    EXPECT_EQ(hit.normal, mVec3(0, 0, 1));
    float slot[4];
    std::memcpy(slot, &hit.normal, sizeof(slot));
    EXPECT_EQ(slot[3], 2.0f); // the offset rides in the fourth word
    // From below the ray meets the back, which counts only with the last flag set: 2 - (-5) = 7.
    mRay up(mVec3(0, 0, -5), mVec3(0, 0, 1), 10.0f);
    EXPECT_FALSE(up.Intersect(p, &hit, false, false));
    ASSERT_TRUE(up.Intersect(p, &hit, false, true));
    EXPECT_EQ(hit.t, 7.0f);
    mRay along(mVec3(0, 0, 5), mVec3(1, 0, 0), 10.0f);
    EXPECT_FALSE(along.Intersect(p, &hit, false, true));
    mRay shortRay(mVec3(0, 0, 5), mVec3(0, 0, -1), 2.0f);
    EXPECT_FALSE(shortRay.Intersect(p, &hit, false, false));
    // The start is already past the plane and moves away, so the crossing would lie at t = -1.
    mRay past(mVec3(0, 0, 1), mVec3(0, 0, -1), 2.0f);
    EXPECT_FALSE(past.Intersect(p, &hit, false, false));
}

TEST(mRay, CapsulesAgreeWithDoubleReference)
{
    TestRandom rnd(2323);
    int hits = 0;
    for (int i = 0; i < 3000; ++i)
    {
        mCapsule c(rnd.Vec(-3, 3), rnd.Vec(-3, 3), rnd.Uniform(0.2f, 2.0f));
        mVec3 origin = rnd.Vec(-8, 8);
        mVec3 axisPoint;
        mLine::FindClosestPointOnSegment(c.a, c.b, origin, &axisPoint);
        // Starts inside or almost touching the capsule follow other rules and are left to the next
        // test.
        if (origin.Distance(axisPoint) < c.radius + 0.01f)
            continue;
        mVec3 target, dir;
        // The aim runs a fifth of the axis beyond either end and is then shifted by up to 2 per
        // axis, so that the round ends and clear misses occur as well.
        target.Lerp(c.a, c.b, rnd.Uniform(-0.2f, 1.2f));
        target.Add(rnd.Vec(-2, 2));
        dir.Sub(target, origin);
        if (dir.Normalize() == 0.0f)
            continue;
        mRay ray(origin, dir, 20.0f);
        // Reference: march the distance to the segment in double precision.
        Eigen::Vector3d o = ToEigen(ray.origin).cast<double>(), d = ToEigen(ray.direction).cast<double>();
        Eigen::Vector3d a = ToEigen(c.a).cast<double>(), ab = ToEigen(c.b).cast<double>() - a;
        // Signed distance to the capsule's surface, negative inside. Clamping s to 0..1 makes the
        // rounded ends, and an axis of no length is treated as a sphere.
        auto dist = [&](double t) {
            Eigen::Vector3d p = o + d * t;
            double s = ab.squaredNorm() > 0 ? std::clamp((p - a).dot(ab) / ab.squaredNorm(), 0.0, 1.0) : 0.0;
            return (p - (a + ab * s)).norm() - c.radius;
        };
        double refT = -1;
        const int steps = 4000;
        for (int k = 0; k <= steps; ++k)
        {
            double t = 20.0 * k / steps;
            if (dist(t) <= 0)
            {
                // The surface was crossed within the last step of 0.005. Halving that interval
                // keeps hi on or inside the surface and lo outside, so hi closes in on the entry.
                double lo = t - 20.0 / steps, hi = t;
                for (int it = 0; it < 60; ++it)
                {
                    double mid = 0.5 * (lo + hi);
                    (dist(mid) <= 0 ? hi : lo) = mid;
                }
                refT = hi;
                break;
            }
        }
        mRayVolHit hit;
        bool got = ray.Intersect(c, &hit, &axisPoint, false, false, false);
        // Skip grazing rays.
        double minDist = 1e9;
        for (int k = 0; k <= 400; ++k)
            minDist = std::min(minDist, dist(20.0 * k / 400));
        // A ray that just brushes the surface, or enters close to its end at 20, could be decided
        // either way by rounding.
        if (std::abs(minDist) < 0.02 || (refT > 19.9))
            continue;
        ASSERT_EQ(got, refT >= 0) << i;
        if (!got)
            continue;
        ++hits;
        EXPECT_NEAR(hit.t, refT, 2e-3) << i;
        mVec3 n;
        // The call has overwritten axisPoint with the axis point that belongs to the hit, so its
        // distance from the hit point must be the radius.
        n.Sub(hit.point, axisPoint);
        EXPECT_NEAR(n.Length(), c.radius, 2e-3f) << i;
        EXPECT_NEAR(hit.normal.Length(), 1.0f, 1e-5f);
    }
    EXPECT_GT(hits, 300);
}

TEST(mRay, CapsuleFromInside)
{
    mCapsule c(mVec3(0, 0, 0), mVec3(0, 0, 4), 1.0f);
    mRay r(mVec3(0, 0, 2), mVec3(1, 0, 0), 10.0f);
    mRayVolHit hit;
    mVec3 axisPoint;
    EXPECT_FALSE(r.Intersect(c, &hit, &axisPoint, false, false, false));
    // Here the last of three flags admits a start inside, and the middle one asks for the exit, 1
    // ahead. Without it t is 0, yet the point is on the surface at x = 1, not at the start.
    ASSERT_TRUE(r.Intersect(c, &hit, &axisPoint, false, false, true));
    EXPECT_EQ(hit.t, 0.0f);
    EXPECT_TRUE(hit.point.ApproxEqual(mVec3(1, 0, 2), 1e-5f));
    ASSERT_TRUE(r.Intersect(c, &hit, &axisPoint, false, true, true));
    EXPECT_NEAR(hit.t, 1.0f, 1e-5f);
}

TEST(mRay, SetNormalizesAndKeepsZeroLength)
{
    // Two equal points leave no direction to normalize, so it stays zero and does not become NaN.
    // Otherwise the length is the distance between the points, 5 for (0, 3, 4).
    mRay r(mVec3(1, 1, 1), mVec3(1, 1, 1));
    EXPECT_EQ(r.length, 0.0f);
    EXPECT_EQ(r.direction, mVec3::Zero());
    r.Set(mVec3(0, 0, 0), mVec3(0, 3, 4));
    EXPECT_EQ(r.length, 5.0f);
    EXPECT_EQ(r.direction, mVec3(0, 0.6f, 0.8f));
}
