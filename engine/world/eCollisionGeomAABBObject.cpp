#include "engine/world/eCollisionGeomAABBObject.h"

#include "engine/geom/eGeom.h"

#include <algorithm>

namespace
{
// The world sphere the next copy to the draw state gives the geom: its
// local sphere through the update state's frame, the rows normalised and
// the radius scaled by the longest row and the geom's scale.
mSphere UpdateStateSphere(const eGeom& geom)
{
    const mOCS& frame = geom.GetUpdateLocalToWorld();
    const unsigned flags = geom.GetGeomFlags();
    const float scale = geom.GetScale();
    const float sx = (flags & eGeom::kFlagScaleX) ? scale : 1.0f;
    const float sy = (flags & eGeom::kFlagScaleY) ? scale : 1.0f;
    const float sz = (flags & eGeom::kFlagScaleZ) ? scale : 1.0f;
    mVec3 rows[3] = {frame.basis.right, frame.basis.forward, frame.basis.up};
    float largest = 0.0f;
    for (mVec3& row : rows)
        largest = std::max(largest, row.Normalize()); // the length it had
    const mSphere& local = geom.GetLocalVisVolume();
    mVec3 centre;
    centre.AddScaled(rows[0], sx * local.x, rows[1], sy * local.y, rows[2], sz * local.z);
    centre.Add(frame.position);
    return mSphere(centre, largest * scale * local.radius);
}
} // namespace

mSphere eCollisionGeomAABBObject::GetSphere(const eGeom& geom)
{
    const mSphere& drawn = geom.GetGeomDrawState().GetWorldVisVolume();
    return drawn.radius > 0.0f ? drawn : UpdateStateSphere(geom);
}

void eCollisionGeomAABBObject::GetAABB(mBox* box) const
{
    const mSphere s = GetSphere(*m_pGeom);
    const float h = s.radius > 0.01f ? s.radius : 0.01f;
    const mVec3 c = s.GetCenter(), half(h, h, h);
    box->min.Sub(c, half);
    box->max.Add(c, half);
}
