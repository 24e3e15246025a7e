#include "engine/geom/eStaticModel.h"

#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eMeshShape.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/render/eOcclusionMesh.h"
#include "engine/world/eSurfacePropertySet.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

C_REFLECTED_TYPE(eStaticModel, "Static Model", 0x1D, &eStaticModel::New, nullptr, nullptr, 0)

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

namespace
{
const eStaticModelTemplate* ModelTemplate(const eGeom& geom)
{
    const eGeomTemplate* t = geom.GetTemplate();
    return t && t->IsA(eStaticModelTemplate::Type()) ? static_cast<const eStaticModelTemplate*>(t) : nullptr;
}
} // namespace

const eMeshShape* eStaticModel::GetCollisionMeshShape() const
{
    const eStaticModelTemplate* t = ModelTemplate(*this);
    const eMesh* mesh = t ? t->GetMesh().Get() : nullptr;
    return mesh ? mesh->GetCollisionMeshShape() : nullptr;
}

cHandleT<eCollisionMask> eStaticModel::GetCollisionMask(int surface) const
{
    const eStaticModelTemplate* t = ModelTemplate(*this);
    const cObject* set = t ? t->GetCollisionMaskSet().cHandle::Get() : nullptr;
    if (!set || !set->IsA(eCollisionMaskSet::Type()))
        return cHandleT<eCollisionMask>();
    return static_cast<const eCollisionMaskSet*>(set)->Get(surface);
}

eSurfacePropertyRef eStaticModel::GetSurfaceProperty(int surface) const
{
    const eStaticModelTemplate* t = ModelTemplate(*this);
    const cObject* set = t ? t->GetSurfaceSet().cHandle::Get() : nullptr;
    if (!set || !set->IsA(eSurfacePropertySet::Type()))
        return eSurfacePropertyRef();
    return static_cast<const eSurfacePropertySet*>(set)->Get(surface);
}

bool eStaticModel::CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const
{
    return info.shape && info.shape->CastRay(ray, info, &hit->point, &hit->normal, &hit->distance);
}

void eStaticModel::CacheMeshShapeCollisionMasks(int node)
{
    const eMeshShape* shape = GetCollisionMeshShape();
    if (!shape || node < 0 || node >= shape->m_nodes.GetSize())
        return;
    // Nodes the fill does not reach keep every bit and so are never dropped.
    m_meshShapeMasks.RemoveAll();
    m_meshShapeMasks.SetSize(shape->m_nodes.GetSize(), 0xFFFFFFFFu);
    CacheNodeMasks(*shape, node, 0);
}

// The shape's reader refuses trees deeper than its walkers' stacks, so the
// recursion is bounded; the depth check only guards shapes built by hand,
// whose deeper nodes keep every bit.
uint32_t eStaticModel::CacheNodeMasks(const eMeshShape& shape, int node, int depth)
{
    const eMeshShapeNode& n = shape.m_nodes[node];
    uint32_t bits = 0;
    if (n.IsLeaf())
    {
        for (int i = static_cast<int>(n.GetIndex()); i >= 0 && i < shape.m_triLists.GetSize(); ++i)
        {
            const eMeshShapeTriList& list = shape.m_triLists[i];
            if (const eCollisionMask* mask = eCollisionMask::Resolve(GetCollisionMask(list.surface)))
                bits |= mask->GetBits();
            if (list.IsLastOfLeaf())
                break;
        }
    }
    else
    {
        const int first = static_cast<int>(n.GetIndex());
        for (int c = 0; c < n.GetChildCount(); ++c)
        {
            const int child = first + c;
            if (child < shape.m_nodes.GetSize() && depth < eMeshShape::kWalkStack)
                bits |= CacheNodeMasks(shape, child, depth + 1);
            else
                bits = 0xFFFFFFFFu;
        }
    }
    m_meshShapeMasks[node] = bits;
    return bits;
}
