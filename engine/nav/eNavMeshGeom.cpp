#include "core/cBitmask.h"
#include "core/cHandle.h"
#include "core/cList.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/world/eSurfaceProperty.h"
#include "math/mOCS.h"

// Corner triples of a box's triangles, wound outward: x minimum, x maximum,
// y maximum, y minimum, z minimum, z maximum, two each.
const unsigned char eNavMesh::kBoxTriangles[12][3] = {
    {0, 1, 2}, {2, 1, 3}, {7, 5, 6}, {6, 5, 4}, {3, 7, 2}, {2, 7, 6},
    {0, 4, 1}, {1, 4, 5}, {0, 2, 4}, {4, 2, 6}, {3, 1, 7}, {7, 1, 5},
};

void eNavMesh::GetBoxCorners(const mBox& box, const mOCS& frame, mVec3* corners)
{
    for (int k = 0; k < 8; ++k)
    {
        const mVec3 local((k & 4) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                          (k & 1) ? box.max.z : box.min.z);
        corners[k].Xform(local, frame);
    }
}

bool eNavMesh::IsValidSurface(const eSurfaceProperty* surface, const eCollisionMask* mask, cBitmask walkableMask,
                              cBitmask colliderMask, bool* walkable, bool* collider) const
{
    if (surface && surface->GetSurfaceFlag(1))
        return false;
    if (!mask)
        return false;
    const uint32_t bits = mask->GetBits();
    *walkable = (bits & static_cast<unsigned>(walkableMask)) != 0;
    *collider = (bits & static_cast<unsigned>(colliderMask)) != 0;
    return *walkable != *collider;
}

void eNavMesh::AddBox(const mBox& box, const mOCS& frame, bool project, cHandle object, bool walkable,
                      unsigned char id) const
{
    if (box.min.x > box.max.x && box.min.y > box.max.y && box.min.z > box.max.z)
        return;
    const bool dynamic = object.Get() != nullptr;
    // Projection empties the container it is given: an obstacle whose
    // handle does not resolve would hand it a shared one.
    if (project && !dynamic)
        return;
    const eConfigBase* config = eConfigBase::s_pInstance;
    const float padding = config ? config->m_fNavMeshPadding : 0.1f;
    const float height = config ? config->m_fNavMeshProjectDistance : 2.0f;

    mVec3 corners[8];
    GetBoxCorners(box, frame, corners);
    eContainer temporary;
    eContainer* target = dynamic ? &temporary : (walkable ? s_dataWalkable : s_dataCollider);
    if (target)
    {
        cLockRef hold(s_lock, !dynamic);
        for (const unsigned char* tri : kBoxTriangles)
            target->AddTri(corners[tri[0]], corners[tri[1]], corners[tri[2]], id, padding, walkable);
    }
    if (project && !walkable)
    {
        cLockRef hold(s_lock, true);
        Project(temporary, height, project, object);
    }
    temporary.RemoveAll();
}

void eNavMesh::RemoveDynamicObject(cHandle object) const
{
    cLockRef hold(s_lock, true);
    if (!s_dataWalkable)
        return;
    eContainer::tEdgeSet touched;
    s_dataWalkable->RemoveDynamicObject(object, touched);
    tEdgeQueue queue;
    Simplify(*s_dataWalkable, touched, 0.0f, &queue);
}
