// Swept-sphere collision: the first contact of a moving sphere with a sphere,
// a segment, a capsule, a box or a triangle.
#include "math/mSphere.h"

#include "math/mBox.h"
#include "math/mCapsule.h"
#include "math/mCollideInfo.h"
#include "math/mLine.h"
#include "math/mRay.h"
#include "math/mTriangle.h"

namespace
{

// Slack added to radii and box bounds, so that a sphere resting on a surface still counts as
// touching after rounding.
const float kTouch = 0.00001f;

// The first time of contact in [.., 1] from the roots of a*t^2 + b*t + c:
// both roots ahead give the earlier, one behind gives the one ahead (the
// sweep starts inside the surface).
bool FirstRoot(float a, float b, float c, float* t)
{
    float t0, t1;
    if (!mSolveQuadratic(a, b, c, &t0, &t1))
        return false;
    if (t0 < 0.0f && t1 < 0.0f)
        return false;
    float r = (t0 >= 0.0f && t1 >= 0.0f) ? mMin(t0, t1) : mMax(t0, t1);
    // Time 1 is the end of the sweep, so a later root is out of reach.
    if (r > 1.0f)
        return false;
    *t = r;
    return true;
}

// The sphere of radius r at centre, moving by m, against the segment a-b.
bool SweepSegment(const mVec3& centre, float r, const mVec3& m, const mVec3& a, const mVec3& b,
                  mCollideHit* hit)
{
    // Everything is measured from b, so the fraction u below is 0 at b and 1 at a.
    mVec3 e, s;
    e.Sub(a, b);
    s.Sub(centre, b);
    float e2 = e.LengthSquared();
    // Two equal ends give no axis to project on, and e2 is a divisor below.
    if (e2 == 0.0f)
        return false;
    mVec3 mp, sp;
    // Removing the parts along the segment leaves a moving point against a circle of radius r, in
    // the plane across the segment.
    mp.AddScaled(m, e, -(m.Dot(e) / e2));
    sp.AddScaled(s, e, -(s.Dot(e) / e2));
    float c = sp.LengthSquared() - r * r;
    // A sweep that starts inside the segment's infinite cylinder meets its
    // side only on the way out; that exit is no contact (the ends are the
    // vertex tests' business, an overlap at the start the callers').
    if (c < 0.0f)
        return false;
    float t;
    if (!FirstRoot(mp.LengthSquared(), 2.0f * sp.Dot(mp), c, &t))
        return false;
    mVec3 st;
    st.AddScaled(s, m, t);
    // The contact was found on the infinite cylinder, so its place along the segment is checked
    // afterwards, with both ends included. Contacts past an end are left for SweepPoint.
    float u = st.Dot(e) / e2;
    if (u < 0.0f || u > 1.0f)
        return false;
    // Nothing is written to hit before this point, so a failed sweep leaves the caller's record
    // alone.
    hit->position.AddScaled(centre, m, t);
    hit->distance = hit->position.Distance(centre);
    hit->point.AddScaled(b, e, u);
    hit->normal.Sub(hit->position, hit->point);
    hit->normal.Normalize();
    return true;
}

// A ray from point along -direction against the sphere at its start: the
// travel at which the moving sphere first touches point.
bool SweepPoint(const mVec3& centre, float r, const mCollideInfo& info, const mVec3& point, float* t)
{
    mVec3 L;
    L.Sub(centre, point);
    float l2 = L.LengthSquared();
    // A point already within the sphere is an overlap, not a contact of the sweep.
    if (l2 <= r * r)
        return false;
    // Travel at which the centre is closest to the point; negative when the point lies behind.
    float tca = -L.Dot(info.direction);
    if (tca < 0.0f)
        return false;
    float m2 = l2 - tca * tca;
    if (m2 > r * r)
        return false;
    // With radius 1 and a point 5 ahead and 0.6 aside, m2 is 0.36 and the root 0.8, so the sphere
    // touches after 4.2. This is a distance along a unit direction, not a fraction like
    // FirstRoot's.
    float d = tca - mSqrt(r * r - m2);
    if (d > info.length)
        return false;
    *t = d;
    return true;
}

} // namespace

bool mSphere::Collide(const mCollideInfo& info, const mSphere& other, mCollideHit* hit, bool allowOverlap) const
{
    const mVec3 c = GetCenter(), oc = other.GetCenter();
    mVec3 m, d;
    m.Sub(info.end, c);
    d.Sub(c, oc);
    // d runs from the other centre to this one, so a positive product means the spheres are
    // separating. Sideways motion and no motion at all pass, which lets a resting overlap be
    // reported.
    if (d.Dot(m) > 0.0f)
        return false;
    float rr = radius + other.radius;
    float d2 = d.LengthSquared();
    if (d2 <= rr * rr)
    {
        if (!allowOverlap)
            return false;
        hit->position = c;
        hit->normal = d;
        hit->normal.Normalize();
        // The contact point is placed on the other sphere's surface, overlapping or not.
        hit->point.AddScaled(oc, hit->normal, other.radius);
        hit->distance = 0.0f;
        return true;
    }
    float t;
    // Solves for the time the centres are rr apart. With both radii 1, centres 10 apart and a
    // head-on move of 16, the roots are 0.5 and 0.75; the first contact is at 0.5, after a travel
    // of 8.
    if (!FirstRoot(m.LengthSquared(), 2.0f * d.Dot(m), d2 - rr * rr, &t))
        return false;
    hit->position.AddScaled(c, m, t);
    hit->normal.Sub(hit->position, oc);
    hit->normal.Normalize();
    hit->point.AddScaled(oc, hit->normal, other.radius);
    // t is a fraction of the motion, so info.length has to be the distance from this centre to
    // info.end.
    hit->distance = t * info.length;
    return true;
}

bool mSphere::Collide(const mCollideInfo& info, const mVec3& a, const mVec3& b, mCollideHit* hit) const
{
    const mVec3 c = GetCenter();
    mVec3 m;
    m.Sub(info.end, c);
    // Only the side of the segment is tested; a contact beyond either end is not reported.
    return SweepSegment(c, radius, m, a, b, hit);
}

bool mSphere::Collide(const mCollideInfo& info, const mCapsule& capsule, mCollideHit* hit, bool allowOverlap) const
{
    const mVec3 c = GetCenter();
    mVec3 q;
    mLine::FindClosestPointOnSegment(capsule.a, capsule.b, c, &q);
    float d2 = c.DistanceSquared(q);
    float rr = capsule.radius + radius;
    if (d2 >= rr * rr)
    {
        // Growing the capsule by this radius turns the sphere into a point, so one ray cast
        // suffices. The ray leaves from info.start while the distance above used the centre, so
        // the two must agree.
        mRay ray(info.start, info.direction, info.length);
        mCapsule inflated(capsule.a, capsule.b, rr);
        mRayVolHit rh;
        mVec3 axisPoint;
        if (!ray.Intersect(inflated, &rh, &axisPoint, false, false, false))
            return false;
        hit->position = rh.point;
        // The ray hit is the sphere's centre at contact; a step of one radius against the normal
        // reaches the capsule's own surface.
        hit->point.AddScaled(rh.point, rh.normal, -radius);
        hit->normal.Sub(hit->position, hit->point);
        hit->normal.Normalize();
        hit->distance = rh.t;
        return true;
    }
    // A shallow overlap, with the centre still outside the original capsule, is reported even
    // without allowOverlap. Only a centre inside the capsule needs the flag.
    if (d2 >= capsule.radius * capsule.radius || allowOverlap)
    {
        mVec3 n;
        n.Sub(c, q);
        // A centre on the axis has no outward direction, so a fixed one stands in.
        if (n.Normalize() == 0.0f)
            n.Set(1.0f, 0.0f, 0.0f);
        // Only motion into the capsule counts, so an overlapping sphere can move out. The negated
        // form also rejects zero motion and NaN.
        if (!(n.Dot(info.direction) < 0.0f))
            return false;
        hit->position = c;
        hit->distance = 0.0f;
        hit->normal = n;
        hit->point.AddScaled(c, n, -radius);
        return true;
    }
    return false;
}

bool mSphere::Collide(const mCollideInfo& info, const mBox& box, mCollideHit* hit, bool allowOverlap) const
{
    const mVec3 c = GetCenter();
    // The faces as planes: for x, y and z the plane facing -axis at min,
    // then the one facing +axis at max.
    mPlane faces[6];
    for (int i = 0; i < 3; ++i)
    {
        mVec3 n(0.0f, 0.0f, 0.0f);
        n[i] = -1.0f;
        // The distance is normal . p - offset, hence the negated minimum. For min.x = -2 the
        // offset is 2, and a point at x = -5 gets 5 - 2 = 3, outside the face.
        faces[2 * i].Set(n, -box.min[i]);
        n[i] = 1.0f;
        faces[2 * i + 1].Set(n, box.max[i]);
    }

    if (box.Contains(c) == 2)
    {
        if (!allowOverlap)
            return false;
        // The face nearest the centre among those opposing the motion (any
        // face when the sweep has no direction).
        int best = -1;
        // The second pass runs only if the first chose nothing and accepts any face, so best is a
        // valid index after the loop.
        for (int pass = 0; pass < 2 && best < 0; ++pass)
        {
            for (int i = 0; i < 6; ++i)
            {
                if (pass == 0 && !(faces[i].NormalDot(info.direction) < 0.0f))
                    continue;
                // Inside the box the face distances are zero or negative, so the largest is the
                // nearest face.
                if (best < 0 || faces[i].Distance(c) > faces[best].Distance(c))
                    best = i;
            }
        }
        hit->position = c;
        hit->distance = 0.0f;
        hit->normal = faces[best].GetNormal();
        hit->point.AddScaled(c, hit->normal, -radius);
        return true;
    }

    mBox grown = box;
    // A hit on a face lies right on the box's boundary, where rounding could place it just
    // outside; the grown box still accepts it.
    grown.Grow(mVec3(kTouch));
    for (const mPlane& face : faces)
    {
        const mVec3 n = face.GetNormal();
        // The box can be entered only through faces that oppose the motion.
        if (!(n.Dot(info.direction) < 0.0f))
            continue;
        float D = face.Distance(c);
        // Skips a face the centre is behind, and one whose gap exceeds the sweep's whole length.
        if (D < 0.0f || D - radius > info.length)
            continue;
        if (D <= radius + kTouch)
        {
            mVec3 q, onPlane;
            onPlane.AddScaled(c, n, -D);
            // Clamping the centre's projection gives the nearest point of the face. The real
            // distance to it is then checked, since the centre may be close to the plane yet well
            // off to the side.
            q.Clamp(onPlane, box.min, box.max);
            if (c.Distance(q) <= radius + kTouch)
            {
                hit->position = c;
                hit->point = q;
                hit->normal.Sub(c, q);
                if (hit->normal.Normalize() == 0.0f)
                    hit->normal = n;
                hit->distance = 0.0f;
                return true;
            }
        }
        mRay ray;
        // The sphere's point nearest the plane touches it first, so a ray from there finds the
        // contact. If that point is already past the plane the ray misses, and the edges and
        // corners decide.
        ray.origin.AddScaled(c, n, -radius);
        ray.direction = info.direction;
        ray.length = info.length;
        mRayVolHit rh;
        if (ray.Intersect(face, &rh, false, false) && grown.Contains(rh.point) == 2)
        {
            hit->position.AddScaled(rh.point, n, radius);
            hit->distance = rh.t;
            hit->point.AddScaled(hit->position, n, -radius);
            hit->normal = n;
            return true;
        }
    }

    mVec3 m;
    m.Sub(info.end, c);
    mVec3 corners[8];
    box.GetCorners(corners);
    bool found = false;
    // The best distance so far, starting at the full sweep; the strict comparisons drop an edge or
    // corner contact exactly at its end.
    hit->distance = info.length;
    for (const auto& edge : mBoxEdges)
    {
        // A separate record keeps a farther edge from overwriting the best one.
        mCollideHit h;
        if (SweepSegment(c, radius, m, corners[edge[0]], corners[edge[1]], &h) && h.distance < hit->distance)
        {
            *hit = h;
            found = true;
        }
    }
    // Corners need their own test because SweepSegment rejects contacts past an edge's ends.
    for (const mVec3& corner : corners)
    {
        float t;
        if (SweepPoint(c, radius, info, corner, &t) && t < hit->distance)
        {
            hit->position.AddScaled(c, info.direction, t);
            hit->distance = t;
            hit->point = corner;
            hit->normal.Sub(hit->position, corner);
            found = true;
        }
    }
    // Corner normals were left at full length in the loop, so the final winner is normalized here.
    if (found)
        hit->normal.Normalize();
    return found;
}

bool mSphere::Collide(const mCollideInfo& info, const mTriangle& tri, mCollideHit* hit,
                      mTriangle::mTriColPos* feature) const
{
    const mVec3 c = GetCenter();
    const mVec3 n = tri.plane.GetNormal();
    // Triangles are one-sided: the sweep must run against the plane's normal, so grazing,
    // departing and motionless spheres are turned away.
    if (info.direction.Dot(n) >= -0.0001f)
        return false;
    float D = tri.plane.Distance(c);
    // A centre behind the plane is no contact, nor is a gap longer than the sweep.
    if (D < 0.0f || D - radius > info.length)
        return false;

    if (D > radius + kTouch)
    {
        mRay ray;
        ray.origin.AddScaled(c, n, -radius);
        ray.direction = info.direction;
        ray.length = info.length;
        mRayTriHit rh;
        // This cast accepts front faces by winding, while the check above used the stored plane,
        // so the two normals must agree.
        if (ray.Intersect(&tri, 1, false, &rh))
        {
            hit->distance = rh.t;
            hit->position.AddScaled(c, info.direction, rh.t);
            hit->point.AddScaled(hit->position, n, -radius);
            hit->normal.Sub(hit->position, hit->point);
            hit->normal.Normalize();
            *feature = mTriangle::kFace;
            return true;
        }
    }
    else
    {
        mVec3 onPlane, closest;
        onPlane.AddScaled(c, n, -D);
        bool degenerate;
        mTriangle::mTriColPos code = tri.FindClosestPoint(c, onPlane, &closest, &degenerate);
        *feature = code;
        // The nearest feature decides alone: if it is disabled the whole test fails, without
        // trying the other edges or vertices. feature has already been written by then, so it is
        // meaningful only when the result is true.
        if (degenerate || code == 0 || !tri.IsEnabled(code))
            return false;
        if (c.Distance(closest) <= radius + kTouch)
        {
            hit->position = c;
            hit->distance = 0.0f;
            hit->point = closest;
            hit->normal.Sub(c, closest);
            // A centre lying on the triangle gives no direction, so the plane's normal is used.
            if (hit->normal.Normalize() == 0.0f)
                hit->normal = n;
            return true;
        }
    }

    // Edges and vertices: the earliest contact of those the flags enable.
    // (Vertices are tried even when an edge was hit: a sweep can meet a
    // vertex first and reach another edge only after passing the corner.)
    mVec3 m;
    m.Sub(info.end, c);
    const mVec3* verts[3] = {&tri.P0, &tri.P1, &tri.P2};
    bool found = false;
    hit->distance = info.length;
    for (int i = 0; i < 3; ++i)
    {
        // Flag bit i enables the edge from vertex i to the next, and its feature code is that bit
        // shifted up by one. For i = 2 the flag is 4, the edge runs from P2 to P0 and the code is
        // 8.
        if (!(tri.flags & (1u << i)))
            continue;
        mCollideHit h;
        if (SweepSegment(c, radius, m, *verts[i], *verts[(i + 1) % 3], &h) && h.distance < hit->distance)
        {
            *hit = h;
            *feature = static_cast<mTriangle::mTriColPos>(2u << i);
            found = true;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        // Vertex flags follow the edge flags: for i = 0 the flag is 8 and the feature code 16.
        if (!(tri.flags & (8u << i)))
            continue;
        float t;
        // hit->distance may already hold an edge contact, so a vertex replaces it only when it is
        // strictly nearer.
        if (SweepPoint(c, radius, info, *verts[i], &t) && t < hit->distance)
        {
            hit->position.AddScaled(c, info.direction, t);
            hit->distance = t;
            hit->point = *verts[i];
            hit->normal.Sub(hit->position, hit->point);
            hit->normal.Normalize();
            *feature = static_cast<mTriangle::mTriColPos>(16u << i);
            found = true;
        }
    }
    return found;
}
