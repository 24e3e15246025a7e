/*
 * Moves planes between coordinate systems and intersects three of them; the transforms assume an
 * orthonormal basis.
 */
#include "math/mPlane.h"

void mPlane::Xform(const mPlane& p, const mOCS& ocs)
{
    mVec3 n;
    n.Xform(p.GetNormal(), ocs.basis);
    // Moving the plane's points by the position shifts their distance along the rotated normal by
    // n.Dot(position).
    float d = p.offset + n.Dot(ocs.position);
    Set(n, d);
}

void mPlane::XformInv(const mPlane& p, const mOCS& ocs)
{
    mVec3 n;
    n.XformInv(p.GetNormal(), ocs.basis);
    float d = p.offset - p.NormalDot(ocs.position);
    Set(n, d);
}

bool mPlane::Intersection(const mPlane& a, const mPlane& b, const mPlane& c, mVec3* point)
{
    mVec3 an = a.GetNormal(), bn = b.GetNormal(), cn = c.GetNormal();
    mVec3 bc, ca, ab;
    bc.Cross(bn, cn);
    float det = an.Dot(bc);
    // Near zero when the normals are almost coplanar, as with two parallel planes.
    if (mAbs(det) <= 0.00001f)
        return false;
    ca.Cross(cn, an);
    ab.Cross(an, bn);
    mVec3 p;
    p.AddScaled(bc, a.offset, ca, b.offset, ab, c.offset);
    point->Set(p.x / det, p.y / det, p.z / det);
    return true;
}
