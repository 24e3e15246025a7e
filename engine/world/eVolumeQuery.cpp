/*
 * Prepares a query by deriving its ray and the bounding sphere that lets distant volumes be
 * rejected cheaply.
 */
#include "engine/world/eVolumeQuery.h"

eVolumeQuery::eVolumeQuery(const mVec3& start, const mVec3& end, uint32_t flags, uint32_t typeMask)
    : m_start(start), m_end(end), m_nQueryFlags(flags), m_nTypeMask(typeMask), m_ray(start, end)
{
    mVec3 mid;
    mid.Lerp(start, end, 0.5f);
    m_segmentSphere.Set(mid, 0.5f * start.Distance(end));
}
