// The dedicated convex pair tests. Most are separating-axis tests over a
// short, pair-specific list of axes, tested in a fixed order: the first axis
// that separates ends the test, and the axis of least overlap (the first on
// ties) becomes the contact normal, pointing from A toward B, with the
// overlap as depth. The contacts come from the two shapes' support features
// along that normal. Hulls with too many axes go to GJK and EPA; the
// multi-sphere tests run a sphere test per sphere.
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eMultiSphereShape.h"
#include "engine/collision/eSphereShape.h"

namespace
{
constexpr float kNoDepth = 3.4028235e38f;
// Above this many candidate axes the box, capsule and hull tests against a hull hand over to
// GenericConvexCollide; the sphere test has no such limit.
constexpr int kMaxHullAxes = 24;

// The running state of one separating-axis test. Test projects nothing
// itself: the caller hands each shape's centre and interval on the axis.
struct eAxisTest
{
    // depth and best carry over from axis to axis, so one eAxisTest serves one shape pair and must
    // be fresh for the next.
    float depth = kNoDepth;
    mVec3 best = mVec3::Zero();
    eCollisionContactInfo* info;

    explicit eAxisTest(eCollisionContactInfo* i) : info(i) {}

    bool Test(const mVec3& axis, float centreA, float minA, float maxA, float centreB, float minB, float maxB)
    {
        // On false the separating axis has been left in info; HullSeparated depends on reading it
        // there.
        return eCollision::TestSeperationAxis(centreA, minA, maxA, centreB, minB, maxB, axis, &depth, &best, info,
                                              true, axis);
    }
};

void BoxInterval(const eBoxShape& box, const mOCS& frame, const mVec3& axis, float* centre, float* min, float* max)
{
    const mVec3& h = box.m_halfExtents;
    // Each half extent adds its share of the axis, sign ignored, which gives the box's reach to
    // either side of its centre. Half extents (1, 2, 3) on the right axis reach 1; on a unit axis
    // midway between right and forward they reach 0.707 * (1 + 2), about 2.12.
    const float r = mAbs(axis.Dot(frame.basis.right)) * h.x + mAbs(axis.Dot(frame.basis.forward)) * h.y +
                    mAbs(axis.Dot(frame.basis.up)) * h.z;
    *centre = axis.Dot(frame.position);
    *min = *centre - r;
    *max = *centre + r;
}

// The radius is not scaled by the axis, so the axis must have unit length for the interval to be
// right.
void PointInterval(const mVec3& p, float radius, const mVec3& axis, float* centre, float* min, float* max)
{
    *centre = axis.Dot(p);
    *min = *centre - radius;
    *max = *centre + radius;
}

bool TestBoxSphereAxis(eAxisTest& test, const mVec3& axis, const eBoxShape& box, const mOCS& fa, const mVec3& p,
                       float radius)
{
    float ca, minA, maxA, cb, minB, maxB;
    BoxInterval(box, fa, axis, &ca, &minA, &maxA);
    PointInterval(p, radius, axis, &cb, &minB, &maxB);
    return test.Test(axis, ca, minA, maxA, cb, minB, maxB);
}

bool TestBoxCapsuleAxis(eAxisTest& test, const mVec3& axis, const eBoxShape& box, const mOCS& fa,
                        const eCapsuleShape& capsule, const mOCS& fb)
{
    float ca, minA, maxA, minB, maxB;
    BoxInterval(box, fa, axis, &ca, &minA, &maxA);
    eCapsuleShape::GetCapsuleInterval(capsule.m_radius, capsule.m_halfLength, axis, fb, &minB, &maxB);
    return test.Test(axis, ca, minA, maxA, axis.Dot(fb.position), minB, maxB);
}

// The axis a box tests against a point P: the face, edge or corner region
// of the box that P lies in decides it. A point inside the box tests the
// box's z axis.
mVec3 BoxRegionAxis(const eBoxShape& box, const mOCS& frame, const mVec3& p)
{
    const mVec3& h = box.m_halfExtents;
    mVec3 d;
    d.Sub(p, frame.position);
    int code[3];
    int zeros = 0, zeroAxis = 0;
    for (int i = 0; i < 3; ++i)
    {
        const float x = d.Dot(frame.basis[i]);
        // Each coordinate is sorted into below (-1), within (0) or above (1) the box's extent.
        // With half extents (1, 1, 1) a point at (2, 0.5, 3) in box axes gives (1, 0, 1): one
        // zero, on axis 1, so it faces an edge running along forward.
        code[i] = x < -h[i] ? -1 : (x > h[i] ? 1 : 0);
        if (code[i] == 0)
        {
            ++zeros;
            zeroAxis = i;
        }
    }
    // Two zeros mean a face region. All three zero also match this first check, which is how an
    // inside point gets the z axis. The row is returned unsigned, whichever side P is on.
    if (code[0] == 0 && code[1] == 0)
        return frame.basis.up;
    if (code[0] == 0 && code[2] == 0)
        return frame.basis.forward;
    if (code[1] == 0 && code[2] == 0)
        return frame.basis.right;
    // An axis with code 0 adds nothing, so in the edge case this is the middle of the edge, and a
    // real corner when no code is zero.
    mVec3 corner = frame.position;
    for (int i = 0; i < 3; ++i)
        corner.AddScaled(frame.basis[i], float(code[i]) * h[i]);
    mVec3 axis;
    if (zeros == 1)
    {
        // P faces an edge: the axis is perpendicular to it, in the plane of
        // the edge and P.
        const mVec3& row = frame.basis[zeroAxis];
        mVec3 e0, e1, u, n;
        e0.AddScaled(corner, row, -h[zeroAxis]);
        e1.AddScaled(corner, row, h[zeroAxis]);
        u.Sub(e1, e0);
        u.Normalize();
        // n is the normal of the plane through P and the edge; crossing it with the edge direction
        // turns it back into that plane at right angles to the edge.
        n.MakeNormal(p, e0, e1);
        axis.Cross(n, u);
    }
    else
        axis.Sub(p, corner);
    axis.Normalize();
    return axis;
}

// The capsule's segment ends: +half length first.
void CapsuleEnds(const eCapsuleShape& capsule, const mOCS& frame, mVec3* top, mVec3* bottom)
{
    top->AddScaled(frame.position, frame.basis.up, capsule.m_halfLength);
    bottom->AddScaled(frame.position, frame.basis.up, -capsule.m_halfLength);
}

// The point of segment from -> from + dir * length nearest q (dir a unit
// vector).
mVec3 ClosestOnSegment(const mVec3& from, const mVec3& dir, float length, const mVec3& q)
{
    mVec3 rel, out;
    rel.Sub(q, from);
    // The distance along dir is clamped to the segment: with length 4, a projection of 6 gives 4
    // and one of -1 gives 0. A segment of zero length has a zero dir and returns from.
    out.AddScaled(from, dir, mMin(mMax(rel.Dot(dir), 0.0f), length));
    return out;
}

// Ends the hull tests' separation: their axes are in the hull's space, the
// info keeps a world axis.
bool HullSeparated(eCollisionContactInfo* info, const mOCS& hullFrame)
{
    // Must run right after a failed axis test, whose axis is still in info. An axis is a
    // direction, so the basis alone rotates it. The false returned lets callers return this call
    // directly.
    mVec3 world;
    world.Xform(info->GetSeperationAxis(), hullFrame.basis);
    info->SetSeperationAxis(world);
    return false;
}

// The axis must be in the hull's own space, since the hull is projected there without a frame.
bool HullAxis(eAxisTest& test, const mVec3& axis, const eConvexHullShape& hull, float ca, float minA, float maxA)
{
    float minB, maxB;
    hull.GetLocalProjectedMinMax(axis, &minB, &maxB);
    return test.Test(axis, ca, minA, maxA, axis.Dot(hull.m_center), minB, maxB);
}

// The sphere k of a multi-sphere, as a sphere shape placed in its frame.
struct eSubSphere
{
    eSphereShape shape;
    mOCS frame;

    eSubSphere(const eMultiSphereShape& ms, const mOCS& msFrame, int k)
    {
        shape.m_shapeRadius = ms.m_spheres[k].radius;
        frame.basis = msFrame.basis;
        frame.position.AddScaled(msFrame.position, msFrame.basis.up, ms.m_spheres[k].z);
    }
};

int SphereCount(const eMultiSphereShape& ms)
{
    // Clamped at both ends, so the loops stay inside the sphere array whatever count is stored.
    return mMin(mMax(ms.m_sphereCount, 0), eMultiSphereShape::kMaxSpheres);
}

// Appends the contacts of a sub-test, the multi-sphere's sphere index in
// the high (A) or low (B) byte of each contact's sub-objects.
void AppendSubContacts(const eCollisionContactInfo& sub, eCollisionContactInfo* info, int k, bool multiIsA)
{
    for (int i = 0; i < sub.GetNumContacts(); ++i)
    {
        eCollisionContact c = sub.GetContact(i);
        // The byte the sub-test filled for the other shape is kept and k takes the multi-sphere's
        // own. With the multi-sphere as B, k 3 and a key of 0x0200 give 0x0203.
        const unsigned other = multiIsA ? (c.feature.subObjects & 0xFFu) : (c.feature.subObjects >> 8);
        c.feature.subObjects = multiIsA ? eContactFeature::PackPair(unsigned(k), other)
                                        : eContactFeature::PackPair(other, unsigned(k));
        info->AddContact(c);
    }
}

// A's own test against each sphere of B.
bool CollideEachSphereOfB(const eShape& a, const eMultiSphereShape& b, const mOCS& fa, const mOCS& fb,
                          eCollisionContactInfo* info)
{
    bool hit = false;
    for (int k = 0; k < SphereCount(b); ++k)
    {
        const eSubSphere sphere(b, fb, k);
        // A fresh info per sphere keeps the tagging to this sphere's contacts. Axes left by missed
        // spheres stay in it, so info gets contacts from this loop but no separating axis: one
        // sphere's axis need not hold for the rest.
        eCollisionContactInfo sub;
        if (!a.Collide(&sphere.shape, 0, 0, fa, sphere.frame, &sub))
            continue;
        AppendSubContacts(sub, info, k, false);
        hit = true;
    }
    return hit;
}

// A sphere test of each sphere of A against B.
template <class Other>
bool CollideEachSphereOfA(bool (*test)(const eSphereShape&, const Other&, const mOCS&, const mOCS&,
                                       eCollisionContactInfo*),
                          const eMultiSphereShape& a, const Other& b, const mOCS& fa, const mOCS& fb,
                          eCollisionContactInfo* info)
{
    bool hit = false;
    for (int k = 0; k < SphereCount(a); ++k)
    {
        const eSubSphere sphere(a, fa, k);
        eCollisionContactInfo sub;
        // The sphere stands in A's place, as the multi-sphere does, so the normals already point
        // the right way.
        if (!test(sphere.shape, b, sphere.frame, fb, &sub))
            continue;
        AppendSubContacts(sub, info, k, true);
        hit = true;
    }
    return hit;
}

bool Finish(const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb, const eAxisTest& test,
            eCollisionContactInfo* info)
{
    eCollision::GenerateShapeContacts(a, b, fa, fb, info, test.best, test.depth, false, mOCS::Identity());
    return true;
}

// The hull tests work in the hull's space and carry the contacts out.
bool FinishInHull(const eShape& a, const eConvexHullShape& hull, const mOCS& rel, const mOCS& hullFrame,
                  const eAxisTest& test, eCollisionContactInfo* info)
{
    // The hull sits at the identity and a at rel; hullFrame takes the contacts back to world
    // space.
    eCollision::GenerateShapeContacts(a, hull, rel, mOCS::Identity(), info, test.best, test.depth, true, hullFrame);
    return true;
}

// The axes from a point toward each hull edge: in the plane of the point and
// the edge, perpendicular to the edge. False as soon as one separates.
template <class AxisTest>
bool PointEdgeAxes(const mVec3& point, const eConvexHullShape& b, AxisTest& axisTest)
{
    for (int i = 0; i < b.GetNumEdges(); ++i)
    {
        const mVec3& p = b.m_vertices[b.m_edges[i].vertexA];
        const mVec3& q = b.m_vertices[b.m_edges[i].vertexB];
        mVec3 n, edge, axis;
        n.MakeNormal(point, p, q);
        edge.Sub(q, p);
        // The axis is left unnormalised here. The callback normalises its own copy, and its true
        // argument makes it pass over the zero axis that a point on the edge's line yields.
        axis.Cross(n, edge);
        if (!axisTest(axis, true))
            return false;
    }
    return true;
}
} // namespace

bool eCollision::SphereSphere(const eSphereShape& a, const eSphereShape& b, const mOCS& fa, const mOCS& fb,
                              eCollisionContactInfo* info)
{
    eAxisTest test(info);
    mVec3 axis;
    axis.Sub(fb.position, fa.position);
    axis.Normalize();
    float ca, minA, maxA, cb, minB, maxB;
    PointInterval(fa.position, a.m_shapeRadius, axis, &ca, &minA, &maxA);
    PointInterval(fb.position, b.m_shapeRadius, axis, &cb, &minB, &maxB);
    // For two spheres the line of centres is the one axis needed. With A at the origin, radii 1
    // and 2 and centres 2.5 apart, the intervals are [-1, 1] and [0.5, 4.5]: they overlap by 0.5,
    // which becomes the depth.
    if (!test.Test(axis, ca, minA, maxA, cb, minB, maxB))
        return false;
    // Coinciding centres have no direction between them: push along +z.
    if (test.best.LengthSquared() == 0.0f)
        test.best = mVec3::ZAxis();
    return Finish(a, b, fa, fb, test, info);
}

bool eCollision::BoxSphere(const eBoxShape& a, const eSphereShape& b, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info)
{
    eAxisTest test(info);
    if (!TestBoxSphereAxis(test, BoxRegionAxis(a, fa, fb.position), a, fa, fb.position, b.m_shapeRadius))
        return false;
    return Finish(a, b, fa, fb, test, info);
}

bool eCollision::BoxBox(const eBoxShape& a, const eBoxShape& b, const mOCS& fa, const mOCS& fb,
                        eCollisionContactInfo* info)
{
    eAxisTest test(info);
    auto axisTest = [&](const mVec3& axis) {
        float ca, minA, maxA, cb, minB, maxB;
        BoxInterval(a, fa, axis, &ca, &minA, &maxA);
        BoxInterval(b, fb, axis, &cb, &minB, &maxB);
        return test.Test(axis, ca, minA, maxA, cb, minB, maxB);
    };
    // Up to fifteen axes: three face axes of each box, then the nine edge pairs. Since ties keep
    // the earlier axis, a face axis wins over an edge axis of equal overlap.
    for (int i = 0; i < 3; ++i)
        if (!axisTest(fa.basis[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        if (!axisTest(fb.basis[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            mVec3 axis;
            axis.Cross(fa.basis[i], fb.basis[j]);
            // Parallel edges have no cross product to test, and the face axes above are enough for
            // that case.
            if (axis.Normalize() == 0.0f)
                continue;
            if (!axisTest(axis))
                return false;
        }
    return Finish(a, b, fa, fb, test, info);
}

bool eCollision::BoxCapsule(const eBoxShape& a, const eCapsuleShape& b, const mOCS& fa, const mOCS& fb,
                            eCollisionContactInfo* info)
{
    eAxisTest test(info);
    for (int i = 0; i < 3; ++i)
    {
        mVec3 axis;
        // Box edge directions against the capsule's segment; an edge parallel to the segment gives
        // a zero cross product and is skipped.
        axis.Cross(fa.basis[i], fb.basis.up);
        if (axis.Normalize() == 0.0f)
            continue;
        if (!TestBoxCapsuleAxis(test, axis, a, fa, b, fb))
            return false;
    }
    mVec3 ends[2];
    CapsuleEnds(b, fb, &ends[0], &ends[1]);
    for (const mVec3& end : ends)
        if (!TestBoxCapsuleAxis(test, BoxRegionAxis(a, fa, end), a, fa, b, fb))
            return false;
    // A box corner nearest the middle of the segment is kept apart by none
    // of the axes above: the directions from each corner to its nearest
    // point on the segment close the list. Tested last, they replace an
    // earlier axis only when strictly shallower.
    mVec3 dir;
    dir.Sub(ends[1], ends[0]);
    const float length = dir.Normalize();
    for (int corner = 0; corner < 8; ++corner)
    {
        mVec3 c = fa.position;
        // The three bits of corner choose the signs: corner 5 is binary 101, so +x, -y, +z.
        for (int i = 0; i < 3; ++i)
            c.AddScaled(fa.basis[i], (corner >> i & 1) ? a.m_halfExtents[i] : -a.m_halfExtents[i]);
        mVec3 axis;
        axis.Sub(ClosestOnSegment(ends[0], dir, length, c), c);
        if (axis.Normalize() != 0.0f && !TestBoxCapsuleAxis(test, axis, a, fa, b, fb))
            return false;
    }
    return Finish(a, b, fa, fb, test, info);
}

bool eCollision::CapsuleCapsule(const eCapsuleShape& a, const eCapsuleShape& b, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info)
{
    eAxisTest test(info);
    // Stays false when no axis could be formed; test.best and test.depth then still have their
    // starting values and are filled in by hand further down.
    bool tested = false;
    auto axisTest = [&](const mVec3& axis) {
        float minA, maxA, minB, maxB;
        eCapsuleShape::GetCapsuleInterval(a.m_radius, a.m_halfLength, axis, fa, &minA, &maxA);
        eCapsuleShape::GetCapsuleInterval(b.m_radius, b.m_halfLength, axis, fb, &minB, &maxB);
        tested = true;
        return test.Test(axis, axis.Dot(fa.position), minA, maxA, axis.Dot(fb.position), minB, maxB);
    };
    mVec3 axis;
    axis.Cross(fa.basis.up, fb.basis.up);
    if (axis.Normalize() != 0.0f && !axisTest(axis))
        return false;

    // The shortest of the four vectors from an end of one segment to its
    // closest point on the other.
    mVec3 a1, a0, b1, b0, dA, dB;
    CapsuleEnds(a, fa, &a1, &a0);
    CapsuleEnds(b, fb, &b1, &b0);
    dA.Sub(a0, a1);
    const float lengthA = dA.Normalize();
    dB.Sub(b0, b1);
    const float lengthB = dB.Normalize();
    // The first two entries clamp B's ends onto A's segment, the last two A's ends onto B's. from
    // is the top end and dir points to the bottom, matching the order CapsuleEnds writes.
    const struct
    {
        const mVec3* from;
        const mVec3* dir;
        float length;
        const mVec3* end;
    } candidates[4] = {{&a1, &dA, lengthA, &b1}, {&a1, &dA, lengthA, &b0}, {&b1, &dB, lengthB, &a1},
                       {&b1, &dB, lengthB, &a0}};
    mVec3 shortest;
    float shortestSq = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        mVec3 v;
        v.Sub(ClosestOnSegment(*candidates[i].from, *candidates[i].dir, candidates[i].length, *candidates[i].end),
              *candidates[i].end);
        const float sq = v.LengthSquared();
        // The first candidate seeds the minimum, so shortestSq's starting 0 never takes part in a
        // comparison; on equal lengths the earlier candidate stays.
        if (i == 0 || sq < shortestSq)
        {
            shortest = v;
            shortestSq = sq;
        }
    }
    // An end lying exactly on the other segment gives no direction: the
    // axis is skipped like any zero axis.
    if (shortest.Normalize() != 0.0f && !axisTest(shortest))
        return false;
    if (!tested)
    {
        // Parallel segments touching end to segment: any direction across
        // them pushes them apart by both radii.
        mVec3 across;
        // The helper axis must not be near parallel to up, or the cross product would vanish. An
        // up of (1, 0, 0) takes y and gives (0, 0, 1); an up of (0, 0, 1) takes x and gives (0, 1,
        // 0).
        across.Cross(fa.basis.up, mAbs(fa.basis.up.x) < 0.9f ? mVec3::XAxis() : mVec3::YAxis());
        across.Normalize();
        test.best = across;
        // The segments touch, so their distance is zero and the radii overlap in full: 0.5 and
        // 0.25 give a depth of 0.75.
        test.depth = a.m_radius + b.m_radius;
    }
    return Finish(a, b, fa, fb, test, info);
}

bool eCollision::SphereCapsule(const eSphereShape& a, const eCapsuleShape& b, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info)
{
    eAxisTest test(info);
    mVec3 top, bottom, dir;
    CapsuleEnds(b, fb, &top, &bottom);
    dir.Sub(bottom, top);
    const float length = dir.Normalize();
    mVec3 axes[2];
    // From the sphere's centre toward the nearest point of the segment, the direction in which the
    // two surfaces are closest.
    axes[0].Sub(ClosestOnSegment(top, dir, length, fa.position), fa.position);
    axes[0].Normalize();
    axes[1] = fb.basis.up;
    for (const mVec3& axis : axes)
    {
        float ca, minA, maxA, minB, maxB;
        PointInterval(fa.position, a.m_shapeRadius, axis, &ca, &minA, &maxA);
        eCapsuleShape::GetCapsuleInterval(b.m_radius, b.m_halfLength, axis, fb, &minB, &maxB);
        if (!test.Test(axis, ca, minA, maxA, axis.Dot(fb.position), minB, maxB))
            return false;
    }
    return Finish(a, b, fa, fb, test, info);
}

bool eCollision::BoxConvexHull(const eBoxShape& a, const eConvexHullShape& b, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info)
{
    // Counts the axes of the loops below: three box axes, three crosses per edge direction, and
    // the face normals. Six edge and four face normals give 3 * 7 + 4 = 25, one too many, so that
    // hull goes to GenericConvexCollide.
    if (3 * (b.GetEdgeNormalCount() + 1) + b.GetFaceNormalCount() > kMaxHullAxes)
        return GenericConvexCollide(a, b, fa, fb, info);
    mOCS rel;
    // The box is brought into the hull's space, so the stored face normals and edge directions are
    // used as they are, with no rotation per axis. A separating axis must then be turned to world
    // space, which each early exit does through HullSeparated.
    rel.XformInv(fa, fb);
    eAxisTest test(info);
    auto axisTest = [&](const mVec3& axis) {
        float ca, minA, maxA;
        BoxInterval(a, rel, axis, &ca, &minA, &maxA);
        return HullAxis(test, axis, b, ca, minA, maxA);
    };
    for (int i = 0; i < 3; ++i)
        if (!axisTest(rel.basis[i]))
            return HullSeparated(info, fb);
    for (int i = 0; i < b.GetFaceNormalCount(); ++i)
        if (!axisTest(b.m_faceNormals[i]))
            return HullSeparated(info, fb);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < b.GetEdgeNormalCount(); ++j)
        {
            mVec3 axis;
            axis.Cross(rel.basis[i], b.m_edgeDirections[j]);
            if (axis.Normalize() != 0.0f && !axisTest(axis))
                return HullSeparated(info, fb);
        }
    return FinishInHull(a, b, rel, fb, test, info);
}

bool eCollision::CapsuleConvexHull(const eCapsuleShape& a, const eConvexHullShape& b, const mOCS& fa,
                                   const mOCS& fb, eCollisionContactInfo* info)
{
    const int vertices = b.m_vertices.GetSize();
    // Three edge normals, eight vertices and six face normals make 9 + 8 + 6 = 23 and stay here;
    // two more vertices would send the hull to GenericConvexCollide.
    if (3 * b.GetEdgeNormalCount() + vertices + b.GetFaceNormalCount() > kMaxHullAxes)
        return GenericConvexCollide(a, b, fa, fb, info);
    mOCS rel;
    rel.XformInv(fa, fb);
    eAxisTest test(info);
    // Takes the axis by value so it can normalise a copy. A zero axis with skipZero counts as not
    // separating and the search goes on; face normals are passed with false and are tested in any
    // case.
    auto axisTest = [&](mVec3 axis, bool skipZero) {
        if (axis.Normalize() == 0.0f && skipZero)
            return true;
        float minA, maxA;
        eCapsuleShape::GetCapsuleInterval(a.m_radius, a.m_halfLength, axis, rel, &minA, &maxA);
        return HullAxis(test, axis, b, axis.Dot(rel.position), minA, maxA);
    };
    const mVec3& capsuleAxis = rel.basis.up;
    for (int i = 0; i < b.GetFaceNormalCount(); ++i)
        if (!axisTest(b.m_faceNormals[i], false))
            return HullSeparated(info, fb);
    for (int i = 0; i < b.GetEdgeNormalCount(); ++i)
    {
        mVec3 axis;
        axis.Cross(b.m_edgeDirections[i], capsuleAxis);
        if (!axisTest(axis, true))
            return HullSeparated(info, fb);
    }
    mVec3 ends[2], dir;
    CapsuleEnds(a, rel, &ends[0], &ends[1]);
    dir.Sub(ends[1], ends[0]);
    const float length = dir.Normalize();
    for (int i = 0; i < vertices; ++i)
    {
        mVec3 axis;
        // From the nearest point of the capsule's segment to the vertex, the axis on which a hull
        // corner and the capsule face each other.
        axis.Sub(b.m_vertices[i], ClosestOnSegment(ends[0], dir, length, b.m_vertices[i]));
        if (!axisTest(axis, true))
            return HullSeparated(info, fb);
    }
    for (const mVec3& end : ends)
        if (!PointEdgeAxes(end, b, axisTest))
            return HullSeparated(info, fb);
    return FinishInHull(a, b, rel, fb, test, info);
}

bool eCollision::SphereConvexHull(const eSphereShape& a, const eConvexHullShape& b, const mOCS& fa, const mOCS& fb,
                                  eCollisionContactInfo* info)
{
    mOCS rel;
    rel.XformInv(fa, fb);
    const mVec3& c = rel.position;
    eAxisTest test(info);
    auto axisTest = [&](mVec3 axis, bool skipZero) {
        if (axis.Normalize() == 0.0f && skipZero)
            return true;
        float ca, minA, maxA;
        PointInterval(c, a.m_shapeRadius, axis, &ca, &minA, &maxA);
        return HullAxis(test, axis, b, ca, minA, maxA);
    };
    for (int i = 0; i < b.GetFaceNormalCount(); ++i)
        if (!axisTest(b.m_faceNormals[i], false))
            return HullSeparated(info, fb);
    if (!PointEdgeAxes(c, b, axisTest))
        return HullSeparated(info, fb);
    // Vertices come last, after faces and edges, so on equal overlap a face normal is kept over a
    // corner direction.
    for (int i = 0; i < b.m_vertices.GetSize(); ++i)
    {
        mVec3 axis;
        axis.Sub(c, b.m_vertices[i]);
        if (!axisTest(axis, true))
            return HullSeparated(info, fb);
    }
    return FinishInHull(a, b, rel, fb, test, info);
}

bool eCollision::ConvexHullConvexHull(const eConvexHullShape& a, const eConvexHullShape& b, const mOCS& fa,
                                      const mOCS& fb, eCollisionContactInfo* info)
{
    // The cross products grow with the product of both edge counts: 4 * 4 plus 4 and 5 face
    // normals is 25, over the limit, while 3 * 3 + 3 + 3 = 15 is tested here.
    if (a.GetEdgeNormalCount() * b.GetEdgeNormalCount() + a.GetFaceNormalCount() + b.GetFaceNormalCount() >
        kMaxHullAxes)
        return GenericConvexCollide(a, b, fa, fb, info);
    mOCS rel;
    rel.XformInv(fa, fb);
    eAxisTest test(info);
    auto axisTest = [&](const mVec3& axis) {
        float ca, minA, maxA;
        a.GetProjectedMinMax(axis, rel, &minA, &maxA, &ca);
        return HullAxis(test, axis, b, ca, minA, maxA);
    };
    for (int i = 0; i < a.GetFaceNormalCount(); ++i)
    {
        mVec3 axis;
        // a's normals are stored in its own space and go through rel; b's, in the next loop, are
        // used as stored.
        a.GetFaceNormal(i, rel, &axis);
        if (!axisTest(axis))
            return HullSeparated(info, fb);
    }
    for (int i = 0; i < b.GetFaceNormalCount(); ++i)
        if (!axisTest(b.m_faceNormals[i]))
            return HullSeparated(info, fb);
    for (int i = 0; i < a.GetEdgeNormalCount(); ++i)
    {
        mVec3 edgeA;
        a.GetEdgeNormal(i, rel, &edgeA);
        for (int j = 0; j < b.GetEdgeNormalCount(); ++j)
        {
            mVec3 axis;
            axis.Cross(edgeA, b.m_edgeDirections[j]);
            if (axis.Normalize() != 0.0f && !axisTest(axis))
                return HullSeparated(info, fb);
        }
    }
    return FinishInHull(a, b, rel, fb, test, info);
}

bool eCollision::BoxMultiSphere(const eBoxShape& a, const eMultiSphereShape& b, const mOCS& fa, const mOCS& fb,
                                eCollisionContactInfo* info)
{
    // a's own Collide picks the test for each sphere, so the box and sphere versions share this
    // path with ShapeMultiSphere.
    return CollideEachSphereOfB(a, b, fa, fb, info);
}

bool eCollision::SphereMultiSphere(const eSphereShape& a, const eMultiSphereShape& b, const mOCS& fa,
                                   const mOCS& fb, eCollisionContactInfo* info)
{
    return CollideEachSphereOfB(a, b, fa, fb, info);
}

bool eCollision::ShapeMultiSphere(const eShape& a, const eMultiSphereShape& b, const mOCS& fa, const mOCS& fb,
                                  eCollisionContactInfo* info)
{
    return CollideEachSphereOfB(a, b, fa, fb, info);
}

bool eCollision::MultiSphereCapsule(const eMultiSphereShape& a, const eCapsuleShape& b, const mOCS& fa,
                                    const mOCS& fb, eCollisionContactInfo* info)
{
    return CollideEachSphereOfA(&SphereCapsule, a, b, fa, fb, info);
}

bool eCollision::MultiSphereConvexHull(const eMultiSphereShape& a, const eConvexHullShape& b, const mOCS& fa,
                                       const mOCS& fb, eCollisionContactInfo* info)
{
    return CollideEachSphereOfA(&SphereConvexHull, a, b, fa, fb, info);
}

bool eCollision::MultiSphereMultiSphere(const eMultiSphereShape& a, const eMultiSphereShape& b, const mOCS& fa,
                                        const mOCS& fb, eCollisionContactInfo* info)
{
    bool hit = false;
    for (int i = 0; i < SphereCount(a); ++i)
    {
        const eSubSphere sa(a, fa, i);
        for (int j = 0; j < SphereCount(b); ++j)
        {
            const eSubSphere sb(b, fb, j);
            eCollisionContactInfo sub;
            // The pair is run with b's sphere as A, so each normal comes back pointing from b to a
            // and is negated to match this method's order.
            if (!SphereSphere(sb.shape, sa.shape, sb.frame, sa.frame, &sub))
                continue;
            sub.NegateNormals();
            for (int k = 0; k < sub.GetNumContacts(); ++k)
            {
                eCollisionContact c = sub.GetContact(k);
                // Both sphere indices are known here, so the whole key is written: sphere 1 of a
                // against sphere 4 of b gives 0x0104. Contacts of all pairs share info's limit of
                // 32, and those of early pairs are kept.
                c.feature.subObjects = eContactFeature::PackPair(unsigned(i), unsigned(j));
                info->AddContact(c);
            }
            hit = true;
        }
    }
    return hit;
}
