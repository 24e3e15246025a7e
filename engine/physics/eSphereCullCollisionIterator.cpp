/*
 * Classifies boxes and spheres as outside, intersecting or inside a query sphere. World bounds are
 * tested against the world sphere, local boxes against a copy that SetLocalToWorld moves into the
 * current frame, so that call must come before any local test.
 */
#include "engine/physics/eSphereCullCollisionIterator.h"

eSphereCullCollisionIterator::eSphereCullCollisionIterator(uint32_t collisionMask, uint32_t ignoreMask,
                                                           uint32_t bodyMask, uint32_t flags,
                                                           eCollisionCullBins* bins, const mSphere& sphere)
    : eCollisionIterator(collisionMask, ignoreMask, bodyMask, flags, bins, nullptr, "Cull Sphere"),
      m_worldSphere(sphere), m_localSphere(sphere)
{
}

void eSphereCullCollisionIterator::SetLocalToWorld(const mOCS& frame)
{
    m_localToWorld = frame;
    mVec3 centre;
    // Keeping the radius holds only for frames without scale.
    centre.XformInv(m_worldSphere.GetCenter(), frame);
    m_localSphere.Set(centre, m_worldSphere.radius);
}

int eSphereCullCollisionIterator::Contains(const mSphere& sphere, const mBox& box)
{
    const mVec3 c = sphere.GetCenter();
    const float r2 = sphere.radius * sphere.radius;
    float farthest = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        const float below = box.min[a] - c[a];
        const float above = c[a] - box.max[a];
        if (below > 0.0f)
        {
            // A gap on one axis that exceeds the radius already separates the two.
            if (r2 < below * below)
                return mVolume::kOutside;
            // The far face lies on the other side of the box, so its distance adds to that of the
            // farthest corner.
            farthest += above * above;
        }
        else if (above > 0.0f)
        {
            if (r2 < above * above)
                return mVolume::kOutside;
            farthest += below * below;
        }
        else
        {
            farthest += mMax(below * below, above * above);
        }
    }
    // For radius 5 at the origin and a box from 1 to 2 on each axis, farthest is 12, below 25, so
    // the box is inside.
    return r2 >= farthest ? mVolume::kInside : mVolume::kIntersecting;
}

int eSphereCullCollisionIterator::ContainsWorldSphere(const mSphere& sphere) const
{
    if (sphere.radius <= 0.0f)
        return mVolume::kOutside;
    const float d2 = sphere.GetCenter().DistanceSquared(m_worldSphere.GetCenter());
    const float outer = m_worldSphere.radius + sphere.radius;
    if (d2 > outer * outer)
        return mVolume::kOutside;
    const float inner = m_worldSphere.radius - sphere.radius;
    // The sign test matters because squaring would hide a negative difference: a larger sphere
    // cannot be inside. Radii 5 and 2 allow a centre distance up to 3.
    if (inner > 0.0f && d2 <= inner * inner)
        return mVolume::kInside;
    return mVolume::kIntersecting;
}
