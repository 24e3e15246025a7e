#include "engine/world/eCollisionGeomAABBObject.h"

#include "engine/geom/eGeom.h"

void eCollisionGeomAABBObject::GetAABB(mBox* box) const
{
    const mSphere& s = m_pGeom->GetGeomDrawState().GetWorldVisVolume();
    const float h = s.radius > 0.01f ? s.radius : 0.01f;
    const mVec3 c = s.GetCenter(), half(h, h, h);
    box->min.Sub(c, half);
    box->max.Add(c, half);
}
