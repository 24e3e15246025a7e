/*
 * Boxes a tree entry by passing its index to its geom.
 */
#include "engine/world/eOcclusionAABBObject.h"

#include "engine/geom/eGeom.h"

void eOcclusionAABBObject::GetAABB(mBox* box) const
{
    m_pGeom->GetOccluderVolume(m_nIndex, box);
}
