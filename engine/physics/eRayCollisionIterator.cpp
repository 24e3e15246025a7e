/*
 * Casts a world ray against pieces of collision that each have their own frame. SetRayFrame
 * carries the ray into a frame, ProcessCast tests a piece with that local ray, and RecordHit takes
 * the hit back to world space and may shorten both rays. The frame must therefore be set before
 * its pieces are cast.
 */
#include "engine/physics/eRayCollisionIterator.h"

#include "engine/geom/eGeom.h"
#include "math/mCollideInfo.h"

void eRayCastState::SetRayFrame(const mOCS& frame)
{
    m_frame = frame;
    m_localRay.origin.XformInv(m_worldRay.origin, frame);
    m_localRay.direction.XformInv(m_worldRay.direction, frame.basis);
    // A zero direction has no unit vector, so it is left as it is.
    if (m_localRay.direction.LengthSquared() != 0.0f)
        m_localRay.direction.Normalize();
    // The length is copied unscaled, so frames must be rigid; RecordHit relies on this when it
    // uses a local distance as a world one.
    m_localRay.length = m_worldRay.length;
    m_localBoxTest = mRayBoxTest(m_localRay);
}

void eRayCastState::RecordHit(const eCollisionInfo& info, const mCollideHit& local, uint32_t* flags,
                              HitProcessFunction function, void* user, bool closestOnly)
{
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

    // Both lengths change because SetRayFrame copies the world length into the next frame: after a
    // hit at 4 on a ray of 10, later pieces are tested up to 4.
    if (closestOnly || !function || function(hit, user))
        m_worldRay.length = m_localRay.length = hit.m_distance;
    // A hit the function let through does not shorten the ray, so a later one can be farther:
    // after 3 passes and 7 blocks, the result stays 3.
    if (!m_bHit || hit.m_distance < m_bestDistance)
    {
        m_bHit = true;
        m_bestDistance = hit.m_distance;
        if (m_pResult)
            *m_pResult = hit;
    }
    if (*flags & eCollisionIteratorFlags::kLineOfSight)
        *flags |= eCollisionIteratorFlags::kLOSHit;
}

eRayCollisionIterator::eRayCollisionIterator(uint32_t collisionMask, uint32_t ignoreMask, uint32_t bodyMask,
                                             uint32_t flags, const mRay& ray, eRayHit* result)
    : eCollisionIterator(collisionMask, ignoreMask, bodyMask, flags, nullptr, nullptr, "Cast Ray"),
      eRayCastState(ray, result)
{
}

eRayCollisionIterator::eRayCollisionIterator(eCollisionCullBins* bins, uint32_t flags, const mRay& ray,
                                             eRayHit* result)
    : eCollisionIterator(0, 0, 0, flags | kTraverseBins, bins, nullptr, "Cast Ray"), eRayCastState(ray, result)
{
}

eRayCollisionIterator::eRayCollisionIterator(eRigidBodyState* body, uint32_t flags, const mRay& ray, eRayHit* result)
    : eCollisionIterator(0, 0, 0, flags | kTraversePairs, nullptr, body, "Cast Ray"), eRayCastState(ray, result)
{
}

void eRayCollisionIterator::ProcessCast(const eCollisionInfo& info)
{
    mCollideHit local;
    if (info.geom && info.geom->CastRay(info, m_localRay, &local))
        RecordHit(info, local, &m_flags, m_hitProcessFunction, m_pHitProcessUser, m_bClosestOnly);
}
