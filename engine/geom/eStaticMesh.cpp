#include "engine/geom/eStaticMesh.h"

#include "core/cMemPool.h"
#include "engine/render/eOcclusionMesh.h"

C_REFLECTED_TYPE(eStaticMesh, "Static Mesh", 0x14, nullptr, nullptr, nullptr, 0)

eStaticMesh::~eStaticMesh() { SetOcclusionMesh(nullptr); }

void eStaticMesh::SetOcclusionMesh(eOcclusionMesh* mesh)
{
    if (m_pOcclusionMesh == mesh)
        return;
    if (m_pOcclusionMesh)
    {
        m_pOcclusionMesh->~eOcclusionMesh();
        cMemPool::FreePtr(m_pOcclusionMesh);
    }
    m_pOcclusionMesh = mesh;
}
