#include "engine/world/eCollisionGeomAABBObject.h"

#include "engine/geom/eGeom.h"

const mSphere& eCollisionGeomAABBObject::GetSphere(const eGeom& geom)
{
    return geom.GetGeomDrawState().GetWorldVisVolume();
}

void eCollisionGeomAABBObject::GetAABB(mBox* box) const
{
    const mSphere& s = GetSphere(*m_pGeom);
    const float h = s.radius > 0.01f ? s.radius : 0.01f;
    const mVec3 c = s.GetCenter(), half(h, h, h);
    box->min.Sub(c, half);
    box->max.Add(c, half);
}
