#pragma once
// The cast of a sphere swept along a ray segment: each candidate piece of
// collision is cast against in its own frame and the nearest hit is kept, as
// for a ray (eRayCollisionIterator), with volumes grown by the radius. The
// recorded distance is how far the centre travelled.
#include "engine/physics/eRayCollisionIterator.h"

class eSphereCollisionIterator : public eCollisionIterator<eSphereCollisionIterator, 1>, public eRayCastState
{
public:
    // Collision mask, ignore mask, body mask, flags, the world ray the
    // centre moves along, the radius and the record of the nearest hit.
    eSphereCollisionIterator(uint32_t collisionMask, uint32_t ignoreMask, uint32_t bodyMask, uint32_t flags,
                             const mRay& ray, float radius, eRayHit* result);
    // Over the records of cull bins (masks 0).
    eSphereCollisionIterator(eCollisionCullBins* bins, uint32_t flags, const mRay& ray, float radius,
                             eRayHit* result);
    // Over the contact pairs of one rigid body (masks 0).
    eSphereCollisionIterator(eRigidBodyState* body, uint32_t flags, const mRay& ray, float radius, eRayHit* result);

    float GetRadius() const { return m_radius; }

    void SetLocalToWorld(const mOCS& frame)
    {
        m_localToWorld = frame;
        SetRayFrame(frame);
    }
    // 1 when the segment meets the box grown by the radius, else 0.
    int ContainsWorldBox(const mBox& box) const { return Sweeps(m_worldRay, box); }
    int ContainsLocalBox(const mBox& box) const { return Sweeps(m_localRay, box); }
    // 1 when the segment meets the sphere grown by the radius, else 0.
    int ContainsGeomSphere(const mSphere& sphere) const
    {
        return m_worldRay.Intersect(mSphere(sphere.GetCenter(), sphere.radius + m_radius)) ? 1 : 0;
    }
    mVec3 GetQueryCentre() const { return m_worldRay.origin; }
    void PreTraverse() {}
    void PostTraverse() { ReportClosest(m_hitProcessFunction, m_pHitProcessUser, m_bClosestOnly); }
    void ProcessCast(const eCollisionInfo& info);

private:
    int Sweeps(const mRay& ray, const mBox& box) const
    {
        mBox grown = box;
        grown.Grow(mVec3(m_radius));
        return ray.Intersect(grown) ? 1 : 0;
    }

    float m_radius;
};
