/*
 * Classifies boxes and spheres as outside, intersecting or inside one query box. The box is held
 * twice: the world copy stays as constructed, while the local copy follows the frame last given to
 * SetLocalToWorld and equals the world box until then.
 */
#include "engine/physics/eBoxCullCollisionIterator.h"

eBoxCullCollisionIterator::eBoxCullCollisionIterator(uint32_t collisionMask, uint32_t ignoreMask, uint32_t bodyMask,
                                                     uint32_t flags, eCollisionCullBins* bins, const mBox& box)
    : eCollisionIterator(collisionMask, ignoreMask, bodyMask, flags, bins, nullptr, "Cull Box"), m_worldBox(box),
      m_localBox(box)
{
}

eBoxCullCollisionIterator::eBoxCullCollisionIterator(const mVec3& reference, uint32_t collisionMask,
                                                     uint32_t ignoreMask, uint32_t bodyMask, uint32_t flags,
                                                     eCollisionCullBins* bins, const mBox& box)
    : eBoxCullCollisionIterator(collisionMask, ignoreMask, bodyMask, flags | kReferencePoint, bins, box)
{
    m_referencePoint = reference;
}

void eBoxCullCollisionIterator::SetLocalToWorld(const mOCS& frame)
{
    m_localToWorld = frame;
    // Starts from the world box each time, so enlargement from one rotated frame never carries
    // into the next.
    m_localBox.XformInv(m_worldBox, frame);
}

int eBoxCullCollisionIterator::Contains(const mBox& q, const mBox& b)
{
    if (b.max.x < q.min.x || b.min.x > q.max.x || b.max.y < q.min.y || b.min.y > q.max.y || b.max.z < q.min.z ||
        b.min.z > q.max.z)
        return mVolume::kOutside;
    if (q.min.x <= b.min.x && q.min.y <= b.min.y && q.min.z <= b.min.z && q.max.x >= b.max.x && q.max.y >= b.max.y &&
        q.max.z >= b.max.z)
        return mVolume::kInside;
    return mVolume::kIntersecting;
}

int eBoxCullCollisionIterator::ContainsWorldSphere(const mSphere& sphere) const
{
    const mBox& b = m_worldBox;
    if (b.IsEmpty())
        return mVolume::kOutside;
    const mVec3 c = sphere.GetCenter();
    const float r = sphere.radius;
    // Sums the squared distance from the centre to the box, over just the axes where the centre
    // lies beyond a face. With a box of 0 to 10 and a centre of (12, 13, 5) it is 4 + 9 = 13:
    // radius 4 meets the box, radius 3 does not, though it overlaps on every single axis.
    float d2 = 0.0f;
    bool inside = true;
    bool crosses = false;
    for (int a = 0; a < 3; ++a)
    {
        if (c[a] < b.min[a])
        {
            const float d = b.min[a] - c[a];
            d2 += d * d;
            inside = false;
        }
        else if (c[a] > b.max[a])
        {
            const float d = c[a] - b.max[a];
            d2 += d * d;
            inside = false;
        }
        else if (c[a] - b.min[a] < r || b.max[a] - c[a] < r)
        {
            crosses = true;
        }
    }
    // A crossing counts only when the centre is within the box on all three axes.
    if (inside)
        return crosses ? mVolume::kIntersecting : mVolume::kInside;
    return d2 <= r * r ? mVolume::kIntersecting : mVolume::kOutside;
}
