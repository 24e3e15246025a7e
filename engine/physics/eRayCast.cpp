/*
 * Runs one ray query by handing the masks, flags and ignored geoms to an iterator on the stack,
 * which writes its hit straight into this object's record.
 */
#include "engine/physics/eRayCast.h"

#include "engine/physics/eRayCollisionIterator.h"

eRayCast::eRayCast(const mVec3& start, const mVec3& end, uint32_t collisionMask, uint32_t ignoreMask,
                   bool lineOfSight)
    : eSweptTest(collisionMask, ignoreMask), m_ray(start, end), m_bLineOfSight(lineOfSight)
{
}

bool eRayCast::Intersect()
{
    if (m_ray.length == 0.0f)
        return false;
    // A reused cast would otherwise still show the distance of its previous hit.
    m_hit.m_distance = eRayHit::kNoDistance;
    const uint32_t flags = GetIteratorFlags() | (m_bLineOfSight ? eCollisionIteratorFlags::kLineOfSight : 0u);
    eRayCollisionIterator it(m_collisionMask, m_ignoreMask, m_bodyMask, flags, m_ray, &m_hit);
    for (int i = 0; i < m_nIgnoreGeoms; ++i)
        it.AddIgnoreGeom(m_ignoreGeoms[i], true, -1);
    it.Traverse();
    return it.Hit();
}
