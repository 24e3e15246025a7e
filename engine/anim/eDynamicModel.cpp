#include "engine/anim/eDynamicModel.h"

#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eShape.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/render/eOcclusionMesh.h"
#include "engine/world/eSurfacePropertySet.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

C_REFLECTED_TYPE(eDynamicModel, "Dynamic Model", 0x2D, nullptr, nullptr, nullptr, 0)

const eDynamicMesh* eDynamicModel::GetDynamicMesh() const
{
    const eGeomTemplate* t = GetTemplate();
    if (!t || !t->IsA(eDynamicModelTemplate::Type()))
        return nullptr;
    const eMesh* mesh = static_cast<const eDynamicModelTemplate*>(t)->GetMesh().Get();
    return mesh && mesh->IsA(eDynamicMesh::Type()) ? static_cast<const eDynamicMesh*>(mesh) : nullptr;
}

const eOcclusionMesh* eDynamicModel::GetOccluder(int index, const mOCS** frame) const
{
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh)
        return nullptr;
    const auto& states = mesh->GetOcclusionMeshes();
    const int state = m_dynamicDrawState.m_nMeshState;
    if (state < 0 || state >= states.GetSize() || index < 0 || index >= states[state].GetSize())
        return nullptr;
    const int node = mesh->GetFirstOccluderNode() + index;
    if (node < 0 || node >= m_dynamicDrawState.m_nodeFrames.GetSize())
        return nullptr;
    *frame = &m_dynamicDrawState.m_nodeFrames[node];
    return &states[state][index];
}

void eDynamicModel::GetOccluderVolume(int index, mBox* box) const
{
    const mOCS* frame = nullptr;
    const eOcclusionMesh* occluder = GetOccluder(index, &frame);
    if (!occluder)
    {
        eDynamicGeom::GetOccluderVolume(index, box);
        return;
    }
    mBox local;
    local.Set(occluder->m_boundsMin, occluder->m_boundsMax);
    box->Xform(local, *frame);
}

bool eDynamicModel::HasMesh() const
{
    const eGeomTemplate* t = GetTemplate();
    return t && t->IsA(eDynamicModelTemplate::Type()) && static_cast<const eDynamicModelTemplate*>(t)->GetMesh().Get();
}

void eDynamicModel::GetColliderToWorld(int index, mOCS* frame) const
{
    *frame = m_pColliderStates[index].GetLocalToWorld();
}

void eDynamicModel::GetCollisionInfoFromIndex(int index, eRigidBodyState** body) const
{
    *body = m_pColliderStates && index >= 0 && index < m_nColliderStates ? &m_pColliderStates[index] : nullptr;
}

void eDynamicModel::GetCollisionInfoFromName(const cName& name, eRigidBodyState** body) const
{
    *body = nullptr;
    for (int i = 0; i < m_nColliderStates; ++i)
    {
        const eShape* shape = m_pColliderStates[i].m_pShape;
        if (shape && shape->m_name == name)
        {
            *body = &m_pColliderStates[i];
            return;
        }
    }
}

cHandleT<eCollisionMask> eDynamicModel::GetCollisionMask(int surface) const
{
    const cObject* set = m_currentCollisionMaskSet.cHandle::Get();
    if (!set || !set->IsA(eCollisionMaskSet::Type()))
        return cHandleT<eCollisionMask>();
    return static_cast<const eCollisionMaskSet*>(set)->Get(surface);
}

eSurfacePropertyRef eDynamicModel::GetSurfaceProperty(int surface) const
{
    const cObject* set = m_currentSurfaceSet.cHandle::Get();
    if (!set || !set->IsA(eSurfacePropertySet::Type()))
        return eSurfacePropertyRef();
    return static_cast<const eSurfacePropertySet*>(set)->Get(surface);
}

bool eDynamicModel::CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const
{
    return info.shape && info.shape->CastRay(ray, info, &hit->point, &hit->normal, &hit->distance);
}

void eDynamicModel::Update(cTimeValue, cTimeValue)
{
    m_nUpdateRequests = 0;
}
