/*
 * Grows, intersects, tests and transforms axis-aligned boxes. Empty boxes take their own path
 * where arithmetic on their inverted limits would produce a false box. The edge table and XformInv
 * rely on the corners of GetCorners, while Xform works from centre and extent.
 */
#include "math/mBox.h"

#include "math/mSphere.h"

// The two corners of an edge differ in one bit, that of the axis it runs along; the first four
// edges go round the min.z face.
const int mBoxEdges[12][2] = {{0, 2}, {2, 6}, {6, 4}, {4, 0}, {0, 1}, {1, 5},
                              {5, 7}, {7, 3}, {3, 1}, {3, 2}, {7, 6}, {5, 4}};

void mBox::Extend(int count, const mVec3* points, size_t stride)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(points);
    for (int i = 0; i < count; ++i, p += stride)
        Extend(*reinterpret_cast<const mVec3*>(p));
}

void mBox::Extend(const mBox& b)
{
    // Otherwise the huge limits of an empty b would be taken as points and blow the box up.
    if (b.IsEmpty())
        return;
    if (IsEmpty())
    {
        *this = b;
        return;
    }
    Extend(b.min);
    Extend(b.max);
}

void mBox::Retract(const mBox& b)
{
    min.x = mMax(min.x, b.min.x); min.y = mMax(min.y, b.min.y); min.z = mMax(min.z, b.min.z);
    max.x = mMin(max.x, b.max.x); max.y = mMin(max.y, b.max.y); max.z = mMin(max.z, b.max.z);
    // IsEmpty needs all three axes inverted, so a gap on one axis, such as [0, 1] against [2, 3],
    // has to empty the whole box.
    if (min.x > max.x || min.y > max.y || min.z > max.z)
        SetEmpty();
}

void mBox::Surround(const mSphere& s)
{
    if (s.radius <= 0.0f)
    {
        SetEmpty();
        return;
    }
    min.Set(s.x - s.radius, s.y - s.radius, s.z - s.radius);
    max.Set(s.x + s.radius, s.y + s.radius, s.z + s.radius);
}

void mBox::GetCorners(mVec3 corners[8]) const
{
    for (int i = 0; i < 8; ++i)
        corners[i].Set((i & 4) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 1) ? max.z : min.z);
}

int mBox::Contains(const mBox& b) const
{
    if (b.max.x < min.x || b.min.x > max.x || b.max.y < min.y || b.min.y > max.y ||
        b.max.z < min.z || b.min.z > max.z)
        return 0;
    if (b.min.x >= min.x && b.max.x <= max.x && b.min.y >= min.y && b.max.y <= max.y &&
        b.min.z >= min.z && b.max.z <= max.z)
        return 2;
    return 1;
}

int mBox::Contains(const mSphere& s) const
{
    if (IsEmpty())
        return 0;
    const mVec3 c = s.GetCenter();
    float d2 = 0.0f;
    // d2 becomes the squared distance from the centre to the box; 0 means the centre is inside or
    // on a face.
    for (int i = 0; i < 3; ++i)
    {
        if (c[i] < min[i])
            d2 += mSquare(min[i] - c[i]);
        else if (c[i] > max[i])
            d2 += mSquare(c[i] - max[i]);
    }
    if (d2 == 0.0f)
    {
        for (int i = 0; i < 3; ++i)
            if (s.radius > c[i] - min[i] || s.radius > max[i] - c[i])
                return 1;
        return 2;
    }
    // Touching counts as overlap: a centre 2 away with radius 2 tests 4 > 4 and returns 1.
    return d2 > s.radius * s.radius ? 0 : 1;
}

void mBox::Xform(const mBox& b, const mOCS& ocs)
{
    if (b.IsEmpty())
    {
        *this = b;
        return;
    }
    // Twice the centre and twice the half extent, so that every step is a
    // plain scalar product the compiler can schedule freely; halving at the
    // end gives the same bits as halving first.
    const mBasis& m = ocs.basis;
    const float cx = b.min.x + b.max.x, cy = b.min.y + b.max.y, cz = b.min.z + b.max.z;
    const float hx = b.max.x - b.min.x, hy = b.max.y - b.min.y, hz = b.max.z - b.min.z;
    const float ox = cx * m.right.x + cy * m.forward.x + cz * m.up.x + 2.0f * ocs.position.x;
    const float oy = cx * m.right.y + cy * m.forward.y + cz * m.up.y + 2.0f * ocs.position.y;
    const float oz = cx * m.right.z + cy * m.forward.z + cz * m.up.z + 2.0f * ocs.position.z;
    // The absolute values pick the farthest corner on each axis: a box from -1 to 1 turned 45
    // degrees about Z has ex = 2.83 and reaches x = 1.41.
    const float ex = hx * mAbs(m.right.x) + hy * mAbs(m.forward.x) + hz * mAbs(m.up.x);
    const float ey = hx * mAbs(m.right.y) + hy * mAbs(m.forward.y) + hz * mAbs(m.up.y);
    const float ez = hx * mAbs(m.right.z) + hy * mAbs(m.forward.z) + hz * mAbs(m.up.z);
    min.Set(0.5f * (ox - ex), 0.5f * (oy - ey), 0.5f * (oz - ez));
    max.Set(0.5f * (ox + ex), 0.5f * (oy + ey), 0.5f * (oz + ez));
}

void mBox::XformInv(const mBox& b, const mOCS& ocs)
{
    // The corners of an empty box would span real space and make the result non-empty.
    if (b.IsEmpty())
    {
        *this = b;
        return;
    }
    mVec3 corners[8];
    b.GetCorners(corners);
    mBox r;
    r.SetEmpty();
    for (const mVec3& corner : corners)
    {
        mVec3 p;
        p.XformInv(corner, ocs);
        r.Extend(p);
    }
    *this = r;
}
