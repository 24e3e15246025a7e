/*
 * Gives the visible-geom trees their node memory and each geom's box, and files a geom in such a
 * tree.
 */
#include "engine/world/eVisibleGeomAABBObject.h"

#include "engine/geom/eGeom.h"

void* eVisibleGeomAABBObject::eAllocator::Malloc(unsigned size, int alignment)
{
    return eGeom::s_geomMgrPool.GetAllocator()->Malloc(size, alignment, nullptr, 0);
}

void eVisibleGeomAABBObject::eAllocator::Free(void* p)
{
    if (p)
        cMemPool::FreePtr(p);
}

void eVisibleGeomAABBObject::GetAABB(mBox* box) const
{
    const eGeom::eGeomDrawState& state = m_pGeom->GetGeomDrawState();
    const mSphere& s = state.m_roomListSphere;
    if (s.radius > 0.0f)
    {
        box->Surround(s);
        return;
    }
    // A geom without a usable sphere still gets a box with some volume, 0.02 along each side.
    const mVec3& p = state.m_localToWorld.position;
    const mVec3 h(0.01f, 0.01f, 0.01f);
    box->min.Sub(p, h);
    box->max.Add(p, h);
}

bool eAddVisibleGeom(eVisibleGeomAABBTree& tree, eGeom* geom)
{
    return tree.AddObject(eVisibleGeomAABBObject(geom), true);
}
