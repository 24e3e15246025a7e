/*
 * Casts a ray against triangles, spheres, boxes, planes and capsules. The triangle overloads
 * differ only in how they fetch corners; one template does the arithmetic and keeps the nearest
 * hit. The volume tests first decide whether the origin is inside, since that chooses both the
 * direction of the cast and the root to report. Boxes go through a slab test, either the lane
 * version in the header or the axis-by-axis one here, which also serves as its fallback for NaN
 * distances. Distances are true lengths only while the direction is a unit vector.
 */
#include "math/mRay.h"

#include "math/mLine.h"

#include <cstring>

// hit->t doubles as the search bound: it starts at the ray's limit and shrinks with each accepted
// triangle, so a farther one fails the distance test. On equal distances the later triangle wins.
// After a miss hit->t holds the limit and the other fields are as they were.
template <bool kFiniteOnly, class Fetch>
bool mRay::IntersectTriangles(int count, bool twoSided, mRayTriHit* hit, Fetch fetch) const
{
    hit->t = Limit();
    bool found = false;
    const mVec3 dir = direction;
    for (int i = 0; i < count; ++i)
    {
        const mVec3* p0;
        const mVec3* p1;
        const mVec3* p2;
        const uint16_t* tri = fetch(i, &p0, &p1, &p2);
        float e1x = p1->x - p0->x, e1y = p1->y - p0->y, e1z = p1->z - p0->z;
        float e2x = p2->x - p0->x, e2y = p2->y - p0->y, e2z = p2->z - p0->z;
        // pvec = dir x e2
        float px = dir.y * e2z - dir.z * e2y;
        float py = dir.z * e2x - dir.x * e2z;
        float pz = dir.x * e2y - dir.y * e2x;
        // This equals minus the direction dotted with the winding normal e1 x e2, so it is
        // positive when the ray meets the front face.
        float det = e1x * px + e1y * py + e1z * pz;
        // A back face (two-sided only) runs the same tests with every
        // inequality reversed: negating det, U and V is exact, so compare
        // the negated values instead. The tests are combined without
        // short-circuits: one branch, taken rarely, instead of several that
        // are hard to predict.
        const float sign = det > 0.00001f ? 1.0f : ((det < -0.00001f && twoSided) ? -1.0f : 0.0f);
        const float sdet = sign * det;
        float tx = origin.x - p0->x, ty = origin.y - p0->y, tz = origin.z - p0->z;
        float U = tx * px + ty * py + tz * pz;
        float qx = ty * e1z - tz * e1y;
        float qy = tz * e1x - tx * e1z;
        float qz = tx * e1y - ty * e1x;
        float V = dir.x * qx + dir.y * qy + dir.z * qz;
        float sU = sign * U, sV = sign * V;
        // U and V are still scaled by det, which spares the division until a triangle is accepted.
        // With det 2, U 0.5 and V 1 the sum 1.5 is within 2, giving weights 0.25 and 0.5. The
        // negated comparisons let a NaN through instead of rejecting it.
        bool inside = (sign != 0.0f) & !(sU < 0.0f) & !(sU > sdet) & !(sV < 0.0f) & !(sU + sV > sdet);
        if (!inside)
            continue;
        // Dividing by the signed det gives the right distance for front and back faces alike.
        float t = (e2x * qx + e2y * qy + e2z * qz) / det;
        if (t < 0.0f || t > hit->t)
            continue;
        // A NaN or infinite distance (from non-finite input) is no hit here.
        if (kFiniteOnly && !(t <= 3.4028235e38f))
            continue;
        hit->t = t;
        hit->point.AddScaled(origin, dir, t);
        // The normal stays unnormalized here, so the square root is paid once, for the winner,
        // after the loop.
        hit->normal.Set(e1y * e2z - e1z * e2y, e1z * e2x - e1x * e2z, e1x * e2y - e1y * e2x);
        hit->u = U / det;
        hit->v = V / det;
        // A fetch that returns null has no lasting triple to offer, and hit->indices then keeps
        // its old value.
        if (tri)
            hit->indices = tri;
        found = true;
    }
    if (found)
        hit->normal.Normalize();
    return found;
}

bool mRay::Intersect(const mTriangle* triangles, int count, bool twoSided, mRayTriHit* hit) const
{
    return IntersectTriangles<false>(count, twoSided, hit,
                              [triangles](int i, const mVec3** a, const mVec3** b, const mVec3** c) {
                                  *a = &triangles[i].P0;
                                  *b = &triangles[i].P1;
                                  *c = &triangles[i].P2;
                                  return static_cast<const uint16_t*>(nullptr);
                              });
}

bool mRay::Intersect(const mVec3* vertices, const uint16_t* indices, int count, bool twoSided,
                     mRayTriHit* hit) const
{
    return IntersectTriangles<false>(count, twoSided, hit,
                              [vertices, indices](int i, const mVec3** a, const mVec3** b, const mVec3** c) {
                                  // The hit keeps a pointer into the caller's index array, so it
                                  // is usable only as long as that array is.
                                  const uint16_t* tri = indices + 3 * i;
                                  *a = &vertices[tri[0]];
                                  *b = &vertices[tri[1]];
                                  *c = &vertices[tri[2]];
                                  return tri;
                              });
}

bool mRay::Intersect(const mVec3* vertices, const void* triples, size_t stride, int count, bool twoSided,
                     mRayTriHit* hit) const
{
    const unsigned char* bytes = static_cast<const unsigned char*>(triples);
    return IntersectTriangles<true>(count, twoSided, hit,
                              [vertices, bytes, stride](int i, const mVec3** a, const mVec3** b, const mVec3** c) {
                                  uint16_t tri[3];
                                  // Copying the bytes avoids any alignment demand on the record or
                                  // stride. The copy dies with this call, so its address must not
                                  // be returned as the hit's triple.
                                  std::memcpy(tri, bytes + stride * static_cast<size_t>(i), sizeof(tri));
                                  *a = &vertices[tri[0]];
                                  *b = &vertices[tri[1]];
                                  *c = &vertices[tri[2]];
                                  return static_cast<const uint16_t*>(nullptr);
                              });
}

bool mRay::Intersect(const mVec3& p0, const mVec3& p1, const mVec3& p2, bool twoSided, mRayTriHit* hit) const
{
    return IntersectTriangles<false>(1, twoSided, hit, [&](int, const mVec3** a, const mVec3** b, const mVec3** c) {
        *a = &p0;
        *b = &p1;
        *c = &p2;
        return static_cast<const uint16_t*>(nullptr);
    });
}

bool mRay::Intersect(const mSphere& s) const
{
    // A zero-length ray hits nothing, even from inside the sphere, so this must come before the
    // inside test.
    if (length == 0.0f)
        return false;
    mVec3 L;
    L.Sub(s.GetCenter(), origin);
    float l2 = L.LengthSquared(), r2 = s.radius * s.radius;
    if (l2 <= r2)
        return true;
    float tca = L.Dot(direction);
    if (tca < 0.0f)
        return false;
    // Squared distance from the centre to the ray's line, by Pythagoras. For a centre 10 ahead and
    // 3 aside with radius 5: l2 is 109, m2 is 9, the half chord is 4 and the entry lies at 6.
    float m2 = l2 - tca * tca;
    if (m2 > r2)
        return false;
    float t = tca - mSqrt(r2 - m2);
    // A negative length fails the first comparison, so an unbounded ray accepts an entry at any
    // distance.
    return !(length >= 0.0f && t > length);
}

// The direction a volume test runs along: from inside, the exit behind is
// found by running backwards. False when the test cannot hit: a ray inside
// without insideAllowed, or one of zero length.
bool mRay::CastDirection(bool inside, bool exitAhead, bool insideAllowed, mVec3* dir) const
{
    *dir = direction;
    if (inside)
    {
        // The caller's hit->t already holds the limit when this refuses, so it must not be read as
        // a hit distance.
        if (!insideAllowed)
            return false;
        if (!exitAhead)
            dir->Negate();
    }
    return length != 0.0f;
}

bool mRay::Intersect(const mSphere& s, mRayVolHit* hit, bool exitAhead, bool insideAllowed) const
{
    hit->t = Limit();
    const mVec3 c = s.GetCenter();
    mVec3 L;
    L.Sub(c, origin);
    float l2 = L.LengthSquared(), r2 = s.radius * s.radius;
    bool inside = l2 <= r2;
    mVec3 dir;
    if (!CastDirection(inside, exitAhead, insideAllowed, &dir))
        return false;
    float tca = L.Dot(dir);
    if (!inside && tca < 0.0f)
        return false;
    float m2 = l2 - tca * tca;
    if (m2 > r2)
        return false;
    float half = mSqrt(r2 - m2);
    // From inside, the far root is the exit. With radius 5, the origin 3 from the centre and the
    // ray pointing outward, the exit ahead is at -3 + 5 = 2; reversed, the exit behind is at 3 + 5
    // = 8.
    float t = inside ? tca + half : tca - half;
    // The exit behind is reported at distance 0 and is not checked against the length; only the
    // point shows where it lies.
    if (inside && !exitAhead)
        hit->t = 0.0f;
    else
    {
        if (t > hit->t)
            return false;
        hit->t = t;
    }
    hit->point.AddScaled(origin, dir, t);
    // The normal points away from the centre, for exits as well as entries.
    hit->normal.Sub(hit->point, c);
    hit->normal.Normalize();
    return true;
}

// The slab test: for a ray outside, the entry distance; for one inside, the
// nearest exit ahead. axis receives the axis of that face.
bool mRay::Slab(const mBox& b, bool inside, const mVec3& dir, float* tmin, int* axis) const
{
    const mVec3 c = b.GetCenter(), h = b.GetHalfExtent();
    float lo = -3.4028235e38f, hi = 3.4028235e38f, exit = 3.4028235e38f;
    int loAxis = -1, exitAxis = -1;
    for (int i = 0; i < 3; ++i)
    {
        float e = c[i] - origin[i];
        float d = dir[i];
        // Dividing by so small a component would blow up, so the axis only has to contain the
        // origin and takes no part in choosing a face.
        if (mAbs(d) <= 0.00001f)
        {
            if (origin[i] < b.min[i] || origin[i] > b.max[i])
                return false;
            continue;
        }
        float t1 = (e + h[i]) / d, t2 = (e - h[i]) / d;
        // Both faces of this slab are at or behind the origin, so the ray cannot reach the box. An
        // origin on the very face it leaves through also ends here.
        if (t1 <= 0.0f && t2 <= 0.0f)
            return false;
        if (inside)
        {
            // From inside, the larger distance on each axis is where the ray leaves that slab, and
            // the smallest of these is where it leaves the box.
            float out = mMax(t1, t2);
            if (out < exit)
            {
                exit = out;
                exitAxis = i;
            }
        }
        else
        {
            float near = mMin(t1, t2), far = mMax(t1, t2);
            // The first moving axis is taken whatever its distance, so loAxis gets set; after that
            // the strict comparison keeps the earlier axis on a tie.
            if (loAxis < 0 || near > lo)
            {
                lo = near;
                loAxis = i;
            }
            hi = mMin(hi, far);
        }
    }
    if (inside)
    {
        if (exitAxis < 0)
            return false;
        *tmin = exit;
        *axis = exitAxis;
        return true;
    }
    // The ray must have entered every slab before it leaves one. For the box 0 to 2 on each axis,
    // origin (-1, 1, 1) and direction (0.6, 0.8, 0), x is entered at 1.67 but y is left at 1.25,
    // so it misses.
    if (loAxis < 0 || hi < lo || hi < 0.0f)
        return false;
    *tmin = lo;
    *axis = loAxis;
    return true;
}

bool mRay::Intersect(const mBox& b) const { return mRayBoxTest(*this).Intersect(b, length); }

bool mRayBoxTest::Fallback(const mBox& box, float length) const
{
    const mRay ray(mVec3(m_origin[0], m_origin[1], m_origin[2]),
                   mVec3(m_direction[0], m_direction[1], m_direction[2]), length);
    // Calling Intersect(box) here would build another lane test, fall back again and never end.
    return ray.IntersectBySlabs(box);
}

bool mRay::IntersectBySlabs(const mBox& b) const
{
    if (b.Contains(origin) == 2)
        return true;
    float tmin;
    int axis;
    if (!Slab(b, false, direction, &tmin, &axis))
        return false;
    // The entry has to lie within the length, both ends included; an unbounded ray needs only the
    // slabs to agree.
    return length < 0.0f || (tmin >= 0.0f && tmin <= length);
}

bool mRay::Intersect(const mBox& b, mRayVolHit* hit, bool exitAhead, bool insideAllowed) const
{
    hit->t = Limit();
    bool inside = b.Contains(origin) == 2;
    mVec3 dir;
    if (!CastDirection(inside, exitAhead, insideAllowed, &dir))
        return false;
    float tmin;
    int axis;
    // A face at distance 0 is no hit in this form, so tmin is positive from here on.
    if (!Slab(b, inside, dir, &tmin, &axis) || tmin <= 0.0f)
        return false;
    mVec3 n(0.0f, 0.0f, 0.0f);
    if (inside && !exitAhead)
    {
        hit->t = 0.0f;
        hit->point.AddScaled(origin, dir, tmin);
        // dir has been reversed, and the outward normal of the face it leaves through points the
        // same way as dir on that axis.
        n[axis] = dir[axis] <= 0.0f ? -1.0f : 1.0f;
        hit->normal = n;
        return true;
    }
    // An entry exactly at the limit is a miss here, although the form without a hit record accepts
    // it.
    if (hit->t <= tmin)
        return false;
    hit->t = tmin;
    hit->point.AddScaled(origin, dir, tmin);
    // An entry face looks back against the travel: moving along +x enters at min.x with normal -1.
    // Leaving through a face turns that sign round, so the normal is outward in both cases.
    n[axis] = dir[axis] <= 0.0f ? 1.0f : -1.0f;
    if (inside)
        n[axis] = -n[axis];
    hit->normal = n;
    return true;
}

bool mRay::Intersect(const mPlane& p, mRayVolHit* hit, bool copyPlane, bool backFaces) const
{
    // Negative when the ray runs against the normal, that is, approaches from the front.
    float denom = p.NormalDot(direction);
    if (denom == 0.0f)
        return false;
    if (denom > 0.0f && !backFaces)
        return false;
    // Solves normal . (origin + t * direction) = offset. With normal (0, 1, 0), offset 2 and a ray
    // going straight down from height 10, t is (2 - 10) / -1 = 8.
    float t = (p.offset - p.NormalDot(origin)) / denom;
    // Stored before the range check, so hit->t changes even when the plane is out of reach.
    hit->t = t;
    if (t < 0.0f || (length >= 0.0f && t > length))
        return false;
    // The whole plane goes into the normal's slot: the normal in x, y, z and
    // the offset in the word that holds no component. (The offset is also
    // normal . point of the hit.)
    if (copyPlane)
        std::memcpy(static_cast<void*>(&hit->normal), &p, sizeof(mPlane));
    hit->point.AddScaled(origin, direction, t);
    return true;
}

bool mRay::Intersect(const mCapsule& cap, mRayVolHit* hit, mVec3* axisPoint, bool cylinderOnly,
                     bool useLimit, bool insideAllowed) const
{
    mVec3 axis;
    axis.Sub(cap.b, cap.a);
    float len = axis.Normalize();
    mLine::FindClosestPointOnSegment(cap.a, cap.b, origin, axisPoint);
    const float limit = Limit();
    const float r2 = cap.radius * cap.radius;

    // The comparison is strict: an origin exactly on the surface counts as outside and goes on to
    // the tests below.
    if (r2 > origin.DistanceSquared(*axisPoint))
    {
        // Inside: cast back toward the origin from a point beyond the capsule
        // (or from the far limit) to find the exit.
        if (!insideAllowed)
            return false;
        // No line stays inside the capsule for longer than the axis length plus two radii, so this
        // start is beyond the surface.
        float back = useLimit ? limit : 2.0f * cap.radius + len + 0.00001f;
        mRay reverse;
        reverse.origin.AddScaled(origin, direction, back);
        reverse.direction.Negate(direction);
        reverse.length = back;
        // Passing insideAllowed as false stops the recursion after one level. It also means no hit
        // when the far limit itself lies inside the capsule.
        bool result = reverse.Intersect(cap, hit, axisPoint, cylinderOnly, false, false);
        // The reverse distance is turned back into one from the origin: with limit 10 and a
        // reverse hit at 7, the exit is at 3.
        hit->t = useLimit ? limit - hit->t : 0.0f;
        return result;
    }

    if (length != 0.0f)
    {
        mVec3 n;
        n.Cross(direction, axis);
        float nLen = n.Normalize();
        // The length of the cross product is the sine of the angle between ray and axis. At zero
        // they are parallel, and only the end spheres can be hit.
        if (nLen != 0.0f)
        {
            mVec3 L;
            L.Sub(origin, cap.a);
            float ln = L.Dot(n);
            // ln is the distance between the ray's line and the axis line; beyond the radius the
            // wall is out of reach.
            if (mAbs(ln) <= cap.radius)
            {
                mVec3 la, o;
                la.Cross(L, axis);
                o.Cross(n, axis);
                o.Normalize();
                // The closest approach to the axis minus half the chord, stretched for a slanted
                // ray. For an axis along y, radius 5 and a ray along +x from (-10, 0, 3): 10 - 4 =
                // 6, the point (-4, 0, 3).
                float t = -la.Dot(n) / nLen - mAbs(mSqrt(r2 - ln * ln) / direction.Dot(o));
                if (t > 0.0f && t < limit)
                {
                    mVec3 p, ap;
                    p.AddScaled(origin, direction, t);
                    ap.Sub(p, cap.a);
                    float s = ap.Dot(axis);
                    // The capsule lies within its infinite cylinder, so an entry between the ends
                    // is the first contact and the spheres need no test.
                    if (s > 0.0f && s < len)
                    {
                        hit->t = t;
                        hit->point = p;
                        axisPoint->AddScaled(cap.a, axis, s);
                        hit->normal.Sub(p, *axisPoint);
                        hit->normal.Normalize();
                        return true;
                    }
                }
            }
        }
    }

    if (cylinderOnly)
        return false;
    // The end spheres.
    bool found = false;
    // Shrinks to the nearer end sphere. The comparison is strict, so a contact exactly at the
    // limit is dropped and end a wins a tie.
    float best = limit;
    const mVec3* ends[2] = {&cap.a, &cap.b};
    for (const mVec3* end : ends)
    {
        if (length == 0.0f)
            break;
        mVec3 L;
        L.Sub(*end, origin);
        float l2 = L.LengthSquared();
        float t;
        if (l2 <= r2)
            t = 0.0f;
        else
        {
            float tca = L.Dot(direction);
            if (tca < 0.0f)
                continue;
            float m2 = l2 - tca * tca;
            if (m2 > r2)
                continue;
            t = tca - mSqrt(r2 - m2);
        }
        if (t < best)
        {
            best = t;
            found = true;
            *axisPoint = *end;
        }
    }
    if (!found)
        return false;
    hit->t = best;
    hit->point.AddScaled(origin, direction, best);
    hit->normal.Sub(hit->point, *axisPoint);
    hit->normal.Normalize();
    return true;
}
