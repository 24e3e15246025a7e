// The console half of the dynamic mesh: its console block and drawing data.
#include "engine/anim/eDynamicMesh.h"

#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/platform/wii/eDynamicMeshVisData.h"

void eDynamicMesh::PlatformRead(cFile& file, cMemPool*)
{
    // The block is passed over whole, by its end offset, until its skeleton
    // and drawing data are read: the mesh has no skeleton and no states.
    cReadBlock block(file);
    block.Skip();
}

void eDynamicMesh::PlatformFree()
{
    if (m_pDrawData && m_bOwnsDrawData)
    {
        m_pDrawData->~eDynamicMeshVisData();
        cMemPool::FreePtr(m_pDrawData);
    }
    m_pDrawData = nullptr;
    m_bOwnsDrawData = false;
}

void eDynamicMesh::AdoptDrawData(eDynamicMeshVisData* data)
{
    if (data == m_pDrawData)
    {
        m_bOwnsDrawData = data != nullptr;
        return;
    }
    PlatformFree();
    m_pDrawData = data;
    m_bOwnsDrawData = data != nullptr;
}

int eDynamicMesh::GetNumStates() const { return 0; }

bool eDynamicMesh::HasObjects(int, int) const { return false; }

bool eDynamicMesh::HasSkins(int, int) const { return false; }
