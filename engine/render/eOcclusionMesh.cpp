/*
 * Loads an occluder strip and its bounds from a data block, emptying the mesh first so that a
 * failed read leaves no old vertices.
 */
#include "engine/render/eOcclusionMesh.h"

#include "core/cReadBlock.h"

bool eOcclusionMesh::Read(cReadBlock& block)
{
    m_vertices.RemoveAll();
    m_boundsMin = m_boundsMax = mVec3::Zero();
    unsigned count = 0;
    // The count is checked at 16 bytes per vertex before SetSize, so a damaged count cannot ask
    // for a huge array.
    if (!block.Read(count) || !block.CanHold(count, 4 * sizeof(float)))
        return false;
    const int n = static_cast<int>(count);
    m_vertices.SetSize(n);
    if (m_vertices.GetSize() != n)
        return false;
    float bounds[6] = {};
    if ((n > 0 && !block.Read(4 * n, &m_vertices[0].x)) || !block.Read(6, bounds))
    {
        m_vertices.RemoveAll();
        return false;
    }
    m_boundsMin = mVec3(bounds[0], bounds[1], bounds[2]);
    m_boundsMax = mVec3(bounds[3], bounds[4], bounds[5]);
    return true;
}
