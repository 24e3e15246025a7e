#include "engine/geom/eStaticModel.h"

#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/render/eOcclusionMesh.h"

C_REFLECTED_TYPE(eStaticModel, "Static Model", 0x1D, nullptr, nullptr, nullptr, 0)

const eStaticMesh* eStaticModel::GetStaticMesh() const
{
    const eGeomTemplate* t = GetTemplate();
    if (!t || !t->IsA(eStaticModelTemplate::Type()))
        return nullptr;
    const eMesh* mesh = static_cast<const eStaticModelTemplate*>(t)->GetMesh().Get();
    return mesh && mesh->IsA(eStaticMesh::Type()) ? static_cast<const eStaticMesh*>(mesh) : nullptr;
}

void eStaticModel::GetOccluderVolume(int index, mBox* box) const
{
    const eStaticMesh* mesh = GetStaticMesh();
    const eOcclusionMesh* occluder = mesh ? mesh->GetOcclusionMesh() : nullptr;
    if (index != 0 || !occluder)
    {
        eStaticGeom::GetOccluderVolume(index, box);
        return;
    }
    mBox local;
    local.Set(occluder->m_boundsMin, occluder->m_boundsMax);
    box->Xform(local, GetGeomDrawState().m_localToWorld);
}
