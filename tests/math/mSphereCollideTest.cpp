#include "math/mBox.h"
#include "math/mCapsule.h"
#include "math/mCollideInfo.h"
#include "math/mSphere.h"
#include "math/mTriangle.h"
#include "mEigenAdapter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using V3d = Eigen::Vector3d;

V3d D(const mVec3& v) { return ToEigen(v).cast<double>(); }

double DistToSegment(const V3d& p, const V3d& a, const V3d& b)
{
    V3d ab = b - a;
    double s = ab.squaredNorm() > 0 ? std::clamp((p - a).dot(ab) / ab.squaredNorm(), 0.0, 1.0) : 0.0;
    return (p - (a + ab * s)).norm();
}

double DistToBox(const V3d& p, const mBox& b)
{
    V3d q = p.cwiseMax(D(b.min)).cwiseMin(D(b.max));
    return (p - q).norm();
}

double DistToTriangle(const V3d& p, const V3d& a, const V3d& b, const V3d& c)
{
    V3d n = (b - a).cross(c - a);
    double nn = n.squaredNorm();
    V3d q = p - n * ((p - a).dot(n) / nn);
    // Inside test by the signs of the sub-triangle normals.
    bool inside = (b - a).cross(q - a).dot(n) >= 0 && (c - b).cross(q - b).dot(n) >= 0 &&
                  (a - c).cross(q - c).dot(n) >= 0;
    if (inside)
        return (p - q).norm();
    return std::min({DistToSegment(p, a, b), DistToSegment(p, b, c), DistToSegment(p, c, a)});
}

// The first fraction of the sweep at which the distance from the centre to
// the obstacle falls to the radius, or -1; also the least distance minus the
// radius over the sweep, to skip grazing cases.
struct Ref
{
    double t;
    double closest;
};

Ref FirstContact(const V3d& c, const V3d& m, double r, const std::function<double(const V3d&)>& dist)
{
    const int steps = 1000;
    Ref ref{-1, 1e30};
    for (int k = 0; k <= steps; ++k)
        ref.closest = std::min(ref.closest, dist(c + m * (double(k) / steps)) - r);
    for (int k = 0; k <= steps; ++k)
    {
        double t = double(k) / steps;
        if (dist(c + m * t) - r <= 0)
        {
            double lo = std::max(0.0, t - 1.0 / steps), hi = t;
            for (int it = 0; it < 60; ++it)
            {
                double mid = 0.5 * (lo + hi);
                (dist(c + m * mid) - r <= 0 ? hi : lo) = mid;
            }
            ref.t = hi;
            break;
        }
    }
    return ref;
}

// Sweeps a sphere from outside an obstacle and compares the contact with the
// reference: whether there is one, its distance, and the hit's geometry.
template <class Collide>
int CompareSweeps(unsigned seed, int count, const std::function<double(const V3d&)>& dist, Collide collide,
                  const std::function<bool(const mVec3&, const mVec3&, float)>& eligible = nullptr,
                  const std::function<int(const V3d&)>& accept = nullptr)
{
    TestRandom rnd(seed);
    int hits = 0;
    for (int i = 0; i < count; ++i)
    {
        float r = rnd.Uniform(0.1f, 1.5f);
        mVec3 start = rnd.Vec(-6, 6), target = rnd.Vec(-2, 2), end;
        end.Sub(target, start);
        end.Scale(rnd.Uniform(0.3f, 2.0f));
        end.Add(start);
        if (dist(D(start)) - r < 0.01 || (eligible && !eligible(start, end, r)))
            continue;
        mCollideInfo info(start, end);
        Ref ref = FirstContact(D(start), D(end) - D(start), r, dist);
        if (std::abs(ref.closest) < 0.01 || std::abs(ref.t - 1.0) < 0.002)
            continue;
        // accept decides, from the centre at the reference contact, whether
        // that contact counts (1), does not (0) or is too close to call (-1).
        if (accept && ref.t >= 0)
        {
            int verdict = accept(D(start) + (D(end) - D(start)) * ref.t);
            if (verdict < 0)
                continue;
            if (verdict == 0)
                ref.t = -1;
        }
        mSphere s(start, r);
        mCollideHit hit;
        bool got = collide(s, info, &hit);
        EXPECT_EQ(got, ref.t >= 0) << "sweep " << i;
        if (!got || ref.t < 0)
            continue;
        ++hits;
        EXPECT_NEAR(hit.distance, ref.t * info.length, 2e-3 * (1 + info.length))
            << "sweep " << i << " from " << testing::PrintToString(start) << " to " << testing::PrintToString(end)
            << " r " << r << " point " << testing::PrintToString(hit.point);
        mVec3 expected;
        expected.AddScaled(start, info.direction, hit.distance);
        EXPECT_TRUE(hit.position.ApproxEqual(expected, 2e-3f))
            << "sweep " << i << " position " << testing::PrintToString(hit.position) << " expected "
            << testing::PrintToString(expected) << " distance " << hit.distance << " ref " << ref.t * info.length
            << " length " << info.length;
        EXPECT_NEAR(hit.position.Distance(hit.point), r, 2e-3f) << "sweep " << i;
        EXPECT_NEAR(dist(D(hit.point)), 0.0, 2e-3) << "sweep " << i;
        EXPECT_NEAR(hit.normal.Length(), 1.0f, 1e-5f);
        mVec3 dir;
        dir.Sub(hit.position, hit.point);
        dir.Normalize();
        EXPECT_TRUE(dir.ApproxEqual(hit.normal, 2e-3f)) << "sweep " << i;
    }
    return hits;
}

} // namespace

TEST(mSphereCollide, SweepsMatchDoubleReference)
{
    SCOPED_TRACE("sphere");
    const mSphere ball(mVec3(0.3f, -0.2f, 0.1f), 1.2f);
    int hits = CompareSweeps(
        4141, 3000, [&](const V3d& p) { return (p - D(ball.GetCenter())).norm() - ball.radius; },
        [&](const mSphere& s, const mCollideInfo& info, mCollideHit* hit) { return s.Collide(info, ball, hit, false); });
    EXPECT_GT(hits, 300);

    // The segment test is that of an edge: the side of the segment only, its
    // ends being left to the vertex tests. Sweeps start outside the infinite
    // cylinder; the first contact with it counts when it lies along the segment.
    SCOPED_TRACE("segment");
    const mVec3 a(-1.5f, 0.2f, 0.0f), b(1.0f, -0.5f, 1.2f);
    const V3d da = D(a), dab = D(b) - D(a);
    auto along = [&](const V3d& p) { return (p - da).dot(dab) / dab.squaredNorm(); };
    auto lineDist = [&](const V3d& p) { return (p - (da + dab * along(p))).norm(); };
    hits = CompareSweeps(
        4242, 3000, lineDist,
        [&](const mSphere& s, const mCollideInfo& info, mCollideHit* hit) { return s.Collide(info, a, b, hit); },
        [&](const mVec3& start, const mVec3&, float r) { return lineDist(D(start)) > r + 0.01; },
        [&](const V3d& c) {
            double u = along(c);
            if (std::abs(u) < 0.002 || std::abs(u - 1) < 0.002)
                return -1;
            return u > 0 && u < 1 ? 1 : 0;
        });
    EXPECT_GT(hits, 300);

    SCOPED_TRACE("capsule");
    const mCapsule cap(mVec3(-1, -1, 0), mVec3(1, 1, 0.5f), 0.7f);
    hits = CompareSweeps(
        4343, 3000, [&](const V3d& p) { return DistToSegment(p, D(cap.a), D(cap.b)) - cap.radius; },
        [&](const mSphere& s, const mCollideInfo& info, mCollideHit* hit) { return s.Collide(info, cap, hit, false); });
    EXPECT_GT(hits, 300);

    SCOPED_TRACE("box");
    const mBox box(mVec3(-1.5f, -1, -0.5f), mVec3(1, 1.5f, 0.75f));
    hits = CompareSweeps(
        4444, 3000, [&](const V3d& p) { return DistToBox(p, box); },
        [&](const mSphere& s, const mCollideInfo& info, mCollideHit* hit) { return s.Collide(info, box, hit, false); });
    EXPECT_GT(hits, 300);

    mTriangle tri;
    tri.Set(mVec3(-2, -1, 0.2f), mVec3(2, -1.5f, -0.3f), mVec3(0.5f, 2, 0.4f), 0x3F);
    mVec3 n;
    n.MakeNormal(tri.P0, tri.P1, tri.P2);
    tri.plane.Set(n, n.Dot(tri.P0));
    // The triangle collides from its front side only, with motion against its normal.
    auto front = [&](const mVec3& start, const mVec3& end, float r) {
        mVec3 dir;
        dir.Sub(end, start);
        dir.Normalize();
        return tri.plane.Distance(start) > r + 0.01f && dir.Dot(n) < -0.01f;
    };
    SCOPED_TRACE("triangle");
    hits = CompareSweeps(
        4545, 4000, [&](const V3d& p) { return DistToTriangle(p, D(tri.P0), D(tri.P1), D(tri.P2)); },
        [&](const mSphere& s, const mCollideInfo& info, mCollideHit* hit) {
            mTriangle::mTriColPos feature = mTriangle::kDegenerate;
            bool got = s.Collide(info, tri, hit, &feature);
            if (got)
            {
                EXPECT_TRUE(feature == 1 || feature == 2 || feature == 4 || feature == 8 || feature == 16 ||
                            feature == 32 || feature == 64);
            }
            return got;
        },
        front);
    EXPECT_GT(hits, 300);
}

TEST(mSphereCollide, SphereOverlapAndSeparation)
{
    const mSphere other(mVec3(0, 0, 0), 1.0f);
    mCollideHit hit;
    // Touching and moving apart: never a contact.
    mSphere s(mVec3(2, 0, 0), 1.0f);
    EXPECT_FALSE(s.Collide(mCollideInfo(mVec3(2, 0, 0), mVec3(3, 0, 0)), other, &hit, true));
    // Overlapping with a sweep of no length.
    mSphere in(mVec3(1.5f, 0, 0), 1.0f);
    EXPECT_FALSE(in.Collide(mCollideInfo(mVec3(1.5f, 0, 0), mVec3(1.5f, 0, 0)), other, &hit, false));
    ASSERT_TRUE(in.Collide(mCollideInfo(mVec3(1.5f, 0, 0), mVec3(1.5f, 0, 0)), other, &hit, true));
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.normal, mVec3(1, 0, 0));
    EXPECT_EQ(hit.point, mVec3(1, 0, 0));
    // Head on.
    mSphere far(mVec3(5, 0, 0), 1.0f);
    ASSERT_TRUE(far.Collide(mCollideInfo(mVec3(5, 0, 0), mVec3(1, 0, 0)), other, &hit, false));
    EXPECT_EQ(hit.distance, 3.0f);
    EXPECT_EQ(hit.position, mVec3(2, 0, 0));
    // Short of it.
    EXPECT_FALSE(far.Collide(mCollideInfo(mVec3(5, 0, 0), mVec3(2.5f, 0, 0)), other, &hit, false));
    // Starting inside the segment's infinite cylinder, beyond its end: the
    // side is met only on the way out, which is no contact.
    mSphere beyond(mVec3(0.5f, 0, 5), 1.0f);
    EXPECT_FALSE(beyond.Collide(mCollideInfo(mVec3(0.5f, 0, 5), mVec3(1.5f, 0, 1)), mVec3(0, 0, 0), mVec3(0, 0, 4),
                                &hit));
    // The same segment from the side.
    mSphere side(mVec3(3, 0, 2), 1.0f);
    ASSERT_TRUE(side.Collide(mCollideInfo(mVec3(3, 0, 2), mVec3(-3, 0, 2)), mVec3(0, 0, 0), mVec3(0, 0, 4), &hit));
    EXPECT_EQ(hit.distance, 2.0f);
    EXPECT_EQ(hit.point, mVec3(0, 0, 2));
    EXPECT_EQ(hit.normal, mVec3(1, 0, 0));
    // A segment of no length is never hit.
    EXPECT_FALSE(far.Collide(mCollideInfo(mVec3(5, 0, 0), mVec3(-5, 0, 0)), mVec3(0, 0, 0), mVec3(0, 0, 0), &hit));
}

TEST(mSphereCollide, CapsuleOverlap)
{
    const mCapsule cap(mVec3(0, 0, 0), mVec3(0, 0, 4), 1.0f);
    mCollideHit hit;
    // Overlapping the skin (outside the core), moving inward: contact at 0.
    mSphere s(mVec3(1.5f, 0, 2), 1.0f);
    ASSERT_TRUE(s.Collide(mCollideInfo(mVec3(1.5f, 0, 2), mVec3(0, 0, 2)), cap, &hit, false));
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.normal, mVec3(1, 0, 0));
    EXPECT_EQ(hit.point, mVec3(0.5f, 0, 2));
    // Moving outward: none.
    EXPECT_FALSE(s.Collide(mCollideInfo(mVec3(1.5f, 0, 2), mVec3(3, 0, 2)), cap, &hit, false));
    // Centre inside the core: only with allowOverlap; on the axis the normal is +X.
    mSphere core(mVec3(0, 0, 2), 0.5f);
    EXPECT_FALSE(core.Collide(mCollideInfo(mVec3(0, 0, 2), mVec3(-1, 0, 2)), cap, &hit, false));
    ASSERT_TRUE(core.Collide(mCollideInfo(mVec3(0, 0, 2), mVec3(-1, 0, 2)), cap, &hit, true));
    EXPECT_EQ(hit.normal, mVec3(1, 0, 0));
}

TEST(mSphereCollide, BoxFaceOrderOverlapAndPointBox)
{
    const mBox box(mVec3(0, 0, 0), mVec3(2, 2, 2));
    mCollideHit hit;
    // Onto the -x face.
    mVec3 start(-3, 0.5f, 1), end(1, 1.5f, 1);
    mSphere s(start, 0.5f);
    ASSERT_TRUE(s.Collide(mCollideInfo(start, end), box, &hit, false));
    EXPECT_EQ(hit.normal, mVec3(-1, 0, 0));
    EXPECT_NEAR(hit.position.x, -0.5f, 1e-5f);
    // Diagonally onto the edge between the -x and -y faces.
    mVec3 dstart(-3, -3, 1), dend(1, 1, 1);
    mSphere d(dstart, 0.5f);
    ASSERT_TRUE(d.Collide(mCollideInfo(dstart, dend), box, &hit, false));
    EXPECT_TRUE(hit.normal.ApproxEqual(mVec3(-0.70710677f, -0.70710677f, 0), 1e-6f));
    EXPECT_TRUE(hit.point.ApproxEqual(mVec3(0, 0, 1), 1e-6f));

    // Touching a face already and moving in.
    mSphere touch(mVec3(-0.5f, 1, 1), 0.5f);
    ASSERT_TRUE(touch.Collide(mCollideInfo(mVec3(-0.5f, 1, 1), mVec3(1, 1, 1)), box, &hit, false));
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.normal, mVec3(-1, 0, 0));

    // Centre on a face counts as inside; with allowOverlap that face is reported.
    mSphere onFace(mVec3(0, 1, 1), 0.5f);
    EXPECT_FALSE(onFace.Collide(mCollideInfo(mVec3(0, 1, 1), mVec3(1, 1, 1)), box, &hit, false));
    ASSERT_TRUE(onFace.Collide(mCollideInfo(mVec3(0, 1, 1), mVec3(1, 1, 1)), box, &hit, true));
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.normal, mVec3(-1, 0, 0));

    // Centre inside: only with allowOverlap; the nearest face opposing the motion.
    mSphere in(mVec3(0.2f, 1, 1.5f), 0.5f);
    EXPECT_FALSE(in.Collide(mCollideInfo(mVec3(0.2f, 1, 1.5f), mVec3(1, 1, 0.5f)), box, &hit, false));
    ASSERT_TRUE(in.Collide(mCollideInfo(mVec3(0.2f, 1, 1.5f), mVec3(1, 1, 0.5f)), box, &hit, true));
    EXPECT_EQ(hit.normal, mVec3(-1, 0, 0));
    EXPECT_EQ(hit.distance, 0.0f);

    // A box of no size behaves like a point.
    const mBox point(mVec3(1, 1, 1), mVec3(1, 1, 1));
    mSphere p(mVec3(1, -3, 1), 1.0f);
    ASSERT_TRUE(p.Collide(mCollideInfo(mVec3(1, -3, 1), mVec3(1, 3, 1)), point, &hit, false));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-5f);
    EXPECT_EQ(hit.point, mVec3(1, 1, 1));
    EXPECT_TRUE(hit.normal.ApproxEqual(mVec3(0, -1, 0), 1e-5f));
}

TEST(mSphereCollide, TriangleRulesAndFlags)
{
    mTriangle tri;
    tri.Set(mVec3(0, 0, 0), mVec3(4, 0, 0), mVec3(0, 4, 0), 0x3F);
    tri.plane.Set(mVec3(0, 0, 1), 0.0f);
    mCollideHit hit;
    mTriangle::mTriColPos feature = mTriangle::kDegenerate;

    mSphere s(mVec3(1, 1, 3), 1.0f);
    ASSERT_TRUE(s.Collide(mCollideInfo(mVec3(1, 1, 3), mVec3(1, 1, -3)), tri, &hit, &feature));
    EXPECT_EQ(feature, 1u);
    EXPECT_EQ(hit.distance, 2.0f);
    EXPECT_EQ(hit.point, mVec3(1, 1, 0));

    // Nearly parallel (direction . n = -0.00005): nothing.
    mVec3 end(1 + 10000, 1, 3 - 0.5f);
    mCollideInfo grazing(mVec3(1, 1, 3), mVec3(1, 1, 3));
    grazing.direction.Set(0.99999999875f, 0, -0.00005f);
    grazing.length = 100.0f;
    grazing.end.AddScaled(grazing.start, grazing.direction, 100.0f);
    EXPECT_FALSE(s.Collide(grazing, tri, &hit, &feature));

    // From behind: never.
    mSphere behind(mVec3(1, 1, -0.5f), 1.0f);
    EXPECT_FALSE(behind.Collide(mCollideInfo(mVec3(1, 1, -0.5f), mVec3(1, 1, -3)), tri, &hit, &feature));

    // Touching edge P0-P1 from outside the triangle with that edge's flag clear:
    // the closest feature is that edge, so no contact at all.
    mTriangle noEdge = tri;
    noEdge.flags = 0x3F & ~1u;
    mSphere atEdge(mVec3(2, -0.5f, 0.5f), 1.0f);
    mCollideInfo down(mVec3(2, -0.5f, 0.5f), mVec3(2, -0.5f, -2));
    EXPECT_FALSE(noEdge.flags & 1u);
    EXPECT_FALSE(atEdge.Collide(down, noEdge, &hit, &feature));
    EXPECT_EQ(feature, unsigned(mTriangle::kEdge01));
    ASSERT_TRUE(atEdge.Collide(down, tri, &hit, &feature));
    EXPECT_EQ(feature, unsigned(mTriangle::kEdge01));
    EXPECT_EQ(hit.distance, 0.0f);

    // Sweeping past the triangle onto its edge, and onto a vertex.
    mSphere side(mVec3(2, -3, 0.5f), 0.5f);
    ASSERT_TRUE(side.Collide(mCollideInfo(mVec3(2, -3, 0.5f), mVec3(2, 3, -0.5f)), tri, &hit, &feature));
    EXPECT_EQ(feature, unsigned(mTriangle::kEdge01));
    mSphere corner(mVec3(6, -2, 0.5f), 0.5f);
    mTriangle vertsOnly = tri;
    vertsOnly.flags = 0x38;
    ASSERT_TRUE(corner.Collide(mCollideInfo(mVec3(6, -2, 0.5f), mVec3(2, 2, -0.5f)), vertsOnly, &hit, &feature));
    EXPECT_EQ(feature, unsigned(mTriangle::kVertex1));
    EXPECT_EQ(hit.point, tri.P1);

    // Centre on the face itself: distance 0 with the plane's normal.
    mSphere onPlane(mVec3(1, 1, 0), 0.5f);
    ASSERT_TRUE(onPlane.Collide(mCollideInfo(mVec3(1, 1, 0), mVec3(1, 1, -1)), tri, &hit, &feature));
    EXPECT_EQ(feature, 1u);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.normal, mVec3(0, 0, 1));

    // A triangle of no area never collides.
    mTriangle flat;
    flat.Set(mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(2, 0, 0), 0x3F);
    flat.plane.Set(mVec3(0, 0, 0), 0.0f);
    EXPECT_FALSE(s.Collide(mCollideInfo(mVec3(1, 1, 3), mVec3(1, 1, -3)), flat, &hit, &feature));
}
