/*
 * Sweeps a single sphere: SetLocalToWorld puts a copy of it in a geometry's frame, and
 * ProcessCollision tests that copy as a row of one.
 */
#include "engine/physics/eSweptSphereCollisionHandler.h"

#include "engine/geom/eGeom.h"
#include "engine/physics/eCollisionInfo.h"

void eSweptSphereCollisionHandler::ProcessCollision(const eCollisionInfo& info)
{
    if (info.geom)
        info.geom->GetSweptContacts(info, 1, &m_localSphere, &m_localMove, &m_collector);
}

void eSweptSphereCollisionHandler::SetLocalToWorld(const mOCS& frame)
{
    SetLocalMove(frame);
    mVec3 centre;
    centre.XformInv(m_sphere.GetCenter(), frame);
    m_localSphere.Set(centre, m_sphere.radius);
}

// The local copy keeps its old place until the next SetLocalToWorld.
void eSweptSphereCollisionHandler::MoveVolume(const mVec3& d)
{
    mVec3 centre;
    centre.Add(m_sphere.GetCenter(), d);
    m_sphere.SetCenter(centre);
}
