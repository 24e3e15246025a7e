#include "engine/physics/eRayCollisionIterator.h"

#include "engine/geom/eGeom.h"
#include "math/mCollideInfo.h"

eRayCollisionIterator::eRayCollisionIterator(uint32_t collisionMask, uint32_t ignoreMask, uint32_t bodyMask,
                                             uint32_t flags, const mRay& ray, eRayHit* result)
    : eCollisionIterator(collisionMask, ignoreMask, bodyMask, flags, nullptr, nullptr, "Cast Ray"), m_pResult(result),
      m_worldRay(ray), m_localRay(ray)
{
}

eRayCollisionIterator::eRayCollisionIterator(eCollisionCullBins* bins, uint32_t flags, const mRay& ray,
                                             eRayHit* result)
    : eCollisionIterator(0, 0, 0, flags | kTraverseBins, bins, nullptr, "Cast Ray"), m_pResult(result),
      m_worldRay(ray), m_localRay(ray)
{
}

eRayCollisionIterator::eRayCollisionIterator(eRigidBodyState* body, uint32_t flags, const mRay& ray, eRayHit* result)
    : eCollisionIterator(0, 0, 0, flags | kTraversePairs, nullptr, body, "Cast Ray"), m_pResult(result),
      m_worldRay(ray), m_localRay(ray)
{
}

void eRayCollisionIterator::SetLocalToWorld(const mOCS& frame)
{
    m_localToWorld = frame;
    m_frame = frame;
    m_localRay.origin.XformInv(m_worldRay.origin, frame);
    m_localRay.direction.XformInv(m_worldRay.direction, frame.basis);
    if (m_localRay.direction.LengthSquared() != 0.0f)
        m_localRay.direction.Normalize();
    m_localRay.length = m_worldRay.length;
}

void eRayCollisionIterator::ProcessCast(const eCollisionInfo& info)
{
    mCollideHit local;
    if (!info.geom || !info.geom->CastRay(info, m_localRay, &local))
        return;
    eRayHit hit;
    hit.m_distance = local.distance;
    hit.m_point.Xform(local.point, m_frame);
    hit.m_normal.Xform(local.normal, m_frame.basis);
    hit.m_subShapeIndex = static_cast<int32_t>(info.subShapeIndex);
    hit.m_colliderIndex = info.colliderIndex;
    hit.m_extraIndex = 0;
    hit.m_pGeom = info.geom;
    hit.m_pShape = info.shape;
    hit.m_surface = info.geom->GetSurfaceProperty(info.surfaceIndex);
    hit.m_collisionMask = info.geom->GetCollisionMask(info.surfaceIndex);

    if (m_bClosestOnly || !m_hitProcessFunction || m_hitProcessFunction(hit, m_pHitProcessUser))
        m_worldRay.length = m_localRay.length = hit.m_distance;
    if (!m_bHit || hit.m_distance < m_bestDistance)
    {
        m_bHit = true;
        m_bestDistance = hit.m_distance;
        if (m_pResult)
            *m_pResult = hit;
    }
    if (m_flags & kLineOfSight)
        m_flags |= kLOSHit;
}

void eRayCollisionIterator::PostTraverse()
{
    if (m_hitProcessFunction && m_bClosestOnly && m_bHit && m_pResult)
        m_hitProcessFunction(*m_pResult, m_pHitProcessUser);
}
