/*
 * Reads a static mesh from its versioned block and manages the occluder it owns. Older versions
 * get their missing values after the mesh and console parts are in.
 */
#include "engine/geom/eStaticMesh.h"

#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/config/eConfigBase.h"
#include "engine/render/eOcclusionMesh.h"

C_REFLECTED_TYPE(eStaticMesh, "Static Mesh", 0x14, &eStaticMesh::New, nullptr, nullptr, 0)

eStaticMesh::~eStaticMesh() { PlatformFree(); }

void eStaticMesh::SetOcclusionMesh(eOcclusionMesh* mesh)
{
    // Setting the held occluder again must not destroy it.
    if (m_pOcclusionMesh == mesh)
        return;
    if (m_pOcclusionMesh)
    {
        m_pOcclusionMesh->~eOcclusionMesh();
        cMemPool::FreePtr(m_pOcclusionMesh);
    }
    m_pOcclusionMesh = mesh;
}

bool eStaticMesh::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion || !eMesh::Read(file, pool) ||
        !PlatformRead(file, pool))
    {
        block.Skip();
        return false;
    }
    // Needs the tree that PlatformRead has just filled.
    if (version < 9)
        SetRadius(m_visTree.GetRootCornerRadius());
    // Without a config instance the bake mode stays as eMesh::Read left it.
    if (version < 10 && eConfigBase::s_pInstance)
        SetBakeMode(static_cast<eMeshBakeMode>(eConfigBase::s_pInstance->m_eStaticMeshBakeMode));
    block.Skip();
    return true;
}
