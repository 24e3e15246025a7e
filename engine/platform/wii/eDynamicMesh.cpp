// The console half of the dynamic mesh: its console block (the skeleton,
// colliders, joints, occluders and bounding sphere, then the drawing data)
// and the answers culling asks of the drawing data.
#include "engine/anim/eDynamicMesh.h"

#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/platform/wii/eConsoleBlock.h"
#include "engine/platform/wii/eDynamicMeshVisData.h"
#include "engine/platform/wii/eStaticMeshVisData.h"

#include <algorithm>
#include <new>

bool eDynamicMesh::PlatformRead(cFile& file, cMemPool* pool)
{
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1, true);
    if (!eOpenConsoleBlock(block))
        return block.GetVersion() == 0;

    bool ok = ReadSkeleton(block);
    // The drawing data lives in the video pool. Without one the block is
    // still read and checked to its end, and nothing of it is kept.
    cMemPool* video = eGetVideoPool(pool);
    eDynamicMeshVisData* vis = nullptr;
    if (ok)
    {
        vis = video ? new (video) eDynamicMeshVisData : new eDynamicMeshVisData;
        ok = vis != nullptr;
    }
    if (ok)
    {
        // The nested block: its version is not looked at.
        cReadBlock visual(file);
        uint8_t hasVisualData = 0;
        ok = visual.IsValid() && visual.Read(hasVisualData) &&
             (!hasVisualData || (vis->Read(visual) && vis->IsValid(m_bones.GetSize(), m_nodes.GetSize())));
        visual.Skip();
    }
    block.Skip();

    if (!ok)
    {
        FreeSkeleton();
        delete vis;
        return false;
    }
    if (video)
        AdoptDrawData(vis);
    else
        delete vis;
    return true;
}

void eDynamicMesh::PlatformFree()
{
    if (m_pDrawData && m_bOwnsDrawData)
    {
        // Its arrays and lists first, then the record through its pool.
        m_pDrawData->Free();
        delete m_pDrawData;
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

int eDynamicMesh::GetNumStates() const { return m_pDrawData ? m_pDrawData->m_states.GetSize() : 0; }

int eDynamicMesh::GetNumDrawnGroups() const
{
    int groups = 0;
    for (int s = 0; s < GetNumStates(); ++s)
    {
        const eDynamicMeshState& state = m_pDrawData->m_states[s];
        groups = std::max({groups, state.m_objectLists.GetSize(), state.m_skinLists.GetSize()});
    }
    return groups;
}

bool eDynamicMesh::HasObjects(int state, int group) const
{
    if (state < 0 || state >= GetNumStates())
        return false;
    const auto& groups = m_pDrawData->m_states[state].m_objectLists;
    return group >= 0 && group < groups.GetSize() && groups[group].GetSize() > 0;
}

bool eDynamicMesh::HasSkins(int state, int group) const
{
    if (state < 0 || state >= GetNumStates())
        return false;
    const auto& groups = m_pDrawData->m_states[state].m_skinLists;
    return group >= 0 && group < groups.GetSize() && groups[group].GetSize() > 0;
}
