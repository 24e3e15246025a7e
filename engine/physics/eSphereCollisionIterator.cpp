/*
 * Casts a moving sphere against the candidates that the base iterator delivers. The three
 * constructors differ only in where candidates come from: the world filtered by masks, cull bins,
 * or one body's contact pairs. ProcessCast then tests each candidate and passes hits on to the
 * shared ray-cast state.
 */
#include "engine/physics/eSphereCollisionIterator.h"

#include "engine/geom/eGeom.h"
#include "math/mCollideInfo.h"

eSphereCollisionIterator::eSphereCollisionIterator(uint32_t collisionMask, uint32_t ignoreMask, uint32_t bodyMask,
                                                   uint32_t flags, const mRay& ray, float radius, eRayHit* result)
    : eCollisionIterator(collisionMask, ignoreMask, bodyMask, flags, nullptr, nullptr, "Cast Sphere"),
      eRayCastState(ray, result), m_radius(radius)
{
}

// The traversal flag is added here, so callers pass only their own options.
eSphereCollisionIterator::eSphereCollisionIterator(eCollisionCullBins* bins, uint32_t flags, const mRay& ray,
                                                   float radius, eRayHit* result)
    : eCollisionIterator(0, 0, 0, flags | kTraverseBins, bins, nullptr, "Cast Sphere"), eRayCastState(ray, result),
      m_radius(radius)
{
}

eSphereCollisionIterator::eSphereCollisionIterator(eRigidBodyState* body, uint32_t flags, const mRay& ray,
                                                   float radius, eRayHit* result)
    : eCollisionIterator(0, 0, 0, flags | kTraversePairs, nullptr, body, "Cast Sphere"), eRayCastState(ray, result),
      m_radius(radius)
{
}

void eSphereCollisionIterator::ProcessCast(const eCollisionInfo& info)
{
    // A fresh local hit for each piece keeps a miss from touching the recorded result.
    mCollideHit local;
    if (info.geom && info.geom->CastSphere(info, m_localRay, m_radius, &local))
        RecordHit(info, local, &m_flags, m_hitProcessFunction, m_pHitProcessUser, m_bClosestOnly);
}
