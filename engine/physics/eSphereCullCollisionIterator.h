#pragma once
// The cull of a world sphere: every piece of collision whose bounds meet the
// sphere, handed to a process function or filed in cull bins.
#include "engine/physics/eCollisionIterator.h"

class eSphereCullCollisionIterator : public eCollisionIterator<eSphereCullCollisionIterator, 0>
{
public:
    // Collision mask, ignore mask, body mask, flags, bins (null when a
    // process function will be set) and the sphere.
    eSphereCullCollisionIterator(uint32_t collisionMask, uint32_t ignoreMask, uint32_t bodyMask, uint32_t flags,
                                 eCollisionCullBins* bins, const mSphere& sphere);

    // The centre carried into the frame; the radius stays.
    void SetLocalToWorld(const mOCS& frame);
    // 0 for a box beyond the sphere along an axis, 2 for a box whose
    // corners all lie in the sphere, else 1. The test is per axis, so a box
    // off the sphere's diagonal may be reported as 1 without touching it.
    int ContainsWorldBox(const mBox& box) const { return Contains(m_worldSphere, box); }
    int ContainsLocalBox(const mBox& box) const { return Contains(m_localSphere, box); }
    // 0 for a sphere of no radius or one apart from the cull sphere, 2 for
    // one inside it, else 1.
    int ContainsWorldSphere(const mSphere& sphere) const;
    int ContainsGeomSphere(const mSphere& sphere) const { return ContainsWorldSphere(sphere); }
    mVec3 GetQueryCentre() const { return m_worldSphere.GetCenter(); }
    void PreTraverse() {}
    void PostTraverse() {}

    const mSphere& GetWorldSphere() const { return m_worldSphere; }
    const mSphere& GetLocalSphere() const { return m_localSphere; }

private:
    static int Contains(const mSphere& sphere, const mBox& box);

    mSphere m_worldSphere;
    mSphere m_localSphere;
};
