/*
 * Covers a capsule with a short row of equal spheres and sweeps the row as one volume.
 * SetLocalToWorld carries the world spheres into a geometry's frame, and ProcessCollision then
 * hands those copies to the geometry along with the collector. MoveVolume shifts only world data,
 * so the local copies are stale until the next SetLocalToWorld.
 */
#include "engine/physics/eSweptMultiSphereCollisionHandler.h"

#include "core/cSaturate.h"
#include "engine/geom/eGeom.h"
#include "engine/physics/eCollisionInfo.h"

int eSweptMultiSphereCollisionHandler::GetSphereCount(float radius, float length)
{
    // Written as a negation so that a NaN radius is caught too; a zero one would divide by zero
    // below.
    if (!(radius > 0.0f))
        return 2;
    // Radius 1 and length 2 give 4 / 1.2 = 3.33, so 3 spheres.
    const int n = cFloatToInt((2.0f * radius + length) / (0.6f * 2.0f * radius));
    return n <= 2 ? 2 : (n >= kMaxSpheres ? kMaxSpheres : n);
}

int eSweptMultiSphereCollisionHandler::MakeSphereRow(const mVec3& a, const mVec3& b, float radius, mSphere* spheres)
{
    mVec3 axis;
    axis.Sub(b, a);
    const float length = axis.Length();
    // With a and b equal the axis stays zero, and the centres all fall on a.
    if (length != 0.0f)
        axis.Scale(1.0f / length);
    const int count = GetSphereCount(radius, length);
    const float step = length / static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i)
    {
        mVec3 centre;
        centre.AddScaled(a, axis, step * static_cast<float>(i));
        spheres[i].Set(centre, radius);
    }
    return count;
}

void eSweptMultiSphereCollisionHandler::ProcessCollision(const eCollisionInfo& info)
{
    if (info.geom)
        info.geom->GetSweptContacts(info, m_sphereCount, m_localSpheres, m_localMoves, &m_collector);
}

void eSweptMultiSphereCollisionHandler::SetLocalToWorld(const mOCS& frame)
{
    // Must come first: the loop copies the direction and length it puts in m_localMove.
    SetLocalMove(frame);
    for (int i = 0; i < m_sphereCount; ++i)
    {
        mVec3 centre;
        centre.XformInv(m_spheres[i].GetCenter(), frame);
        m_localSpheres[i].Set(centre, m_spheres[i].radius);
        mCollideInfo& move = m_localMoves[i];
        move.start = centre;
        move.end.AddScaled(centre, m_localMove.direction, m_localMove.length);
        move.direction = m_localMove.direction;
        move.length = m_localMove.length;
    }
}

void eSweptMultiSphereCollisionHandler::MoveVolume(const mVec3& d)
{
    m_ends[0].Add(d);
    m_ends[1].Add(d);
    for (int i = 0; i < m_sphereCount; ++i)
    {
        mVec3 centre;
        centre.Add(m_spheres[i].GetCenter(), d);
        m_spheres[i].SetCenter(centre);
    }
}
