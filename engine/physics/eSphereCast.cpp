/*
 * Casts a sphere through the collision world, either as one straight sweep or as a sliding move.
 * Intersect chooses by the slide count, and both paths fill the same hit record. The straight path
 * lets an iterator record the nearest hit; the sliding path first culls geometry into bins, which
 * the handler then works from.
 */
#include "engine/physics/eSphereCast.h"

#include "engine/physics/eContactCollector.h"
#include "engine/physics/eSphereCollisionIterator.h"
#include "engine/physics/eSphereCullCollisionIterator.h"
#include "engine/physics/eSweptSphereCollisionHandler.h"

void eSphereCastContactCallback(eContactCollector*, void* user, eContact* contacts, int count)
{
    if (count <= 0 || !user)
        return;
    eRayHit& hit = *static_cast<eRayHit*>(user);
    // Only the first contact is used; the sub-shape index is set to 0, not taken from it.
    const eContact& c = contacts[0];
    hit.m_point = c.point;
    hit.m_normal = c.normal;
    hit.m_distance = c.distance;
    hit.m_subShapeIndex = 0;
    hit.m_colliderIndex = c.colliderIndex;
    hit.m_pGeom = c.geom;
    hit.m_surface = c.surface;
}

eSphereCast::eSphereCast(const mVec3& start, const mVec3& end, float radius, uint32_t collisionMask,
                         uint32_t ignoreMask)
    : eSweptTest(collisionMask, ignoreMask), m_start(start), m_end(end), m_radius(radius),
      m_startSphere(start, radius), m_sweep(start, end)
{
}

bool eSphereCast::Intersect()
{
    if (m_sweep.length == 0.0f || m_radius == 0.0f)
        return false;
    // Reset for each cast so that a reused object does not carry over an earlier distance; the
    // other fields of the record stay.
    m_hit.m_distance = eRayHit::kNoDistance;
    return m_slideCount == 0 ? SingleSweep() : SlidingSweep();
}

bool eSphereCast::SingleSweep()
{
    const mRay ray(m_start, m_sweep.direction, m_sweep.length);
    eSphereCollisionIterator it(m_collisionMask, m_ignoreMask, m_bodyMask, GetIteratorFlags(), ray, m_radius, &m_hit);
    for (int i = 0; i < m_nIgnoreGeoms; ++i)
        it.AddIgnoreGeom(m_ignoreGeoms[i], true, -1);
    it.Traverse();
    return it.Hit();
}

bool eSphereCast::SlidingSweep()
{
    eCollisionCullBins bins;
    const uint32_t flags = (m_bIgnoreSoft ? eCollisionIteratorFlags::kIgnoreSoft : 0u) |
                           (m_bApplyBodyMask ? eCollisionIteratorFlags::kApplyBodyMask : 0u);
    // This sphere encloses the whole straight sweep: radius 1 and length 4 give 5 around the
    // start.
    eSphereCullCollisionIterator cull(m_collisionMask, m_ignoreMask, m_bodyMask, flags, &bins,
                                      mSphere(m_start, m_radius + m_sweep.length));
    for (int i = 0; i < m_nIgnoreGeoms; ++i)
        cull.AddIgnoreGeom(m_ignoreGeoms[i], true, -1);
    cull.Traverse();

    eSweptSphereCollisionHandler handler(eSweptVolumeCollisionHandler::kFlagSliding, &bins, m_startSphere, m_sweep,
                                         &eSphereCastContactCallback, &m_hit);
    handler.Run();
    // Must follow Run, because the callback writes a contact point into the same field.
    m_hit.m_point = handler.GetCollisionResult();
    return handler.Hit();
}
