/*
 * Keeps a fixed set of occlusion buffers and runs a view's whole occlusion pass into one of them.
 * Initialize fills the slots, AllocateBuffer and FreeBuffer just flip the in-use flag, and
 * RenderOcclusion records, rasterizes and reduces in one call, after which the buffer can be
 * queried.
 */
#include "engine/render/eOcclusionBufferMgr.h"

#include "core/cMemPool.h"
#include "engine/geom/eGeom.h"
#include "engine/render/eCamera.h"
#include "engine/render/eOcclusionBuffer.h"
#include "engine/render/eOcclusionCmdBuffer.h"

eOcclusionBuffer* eOcclusionBufferMgr::s_pBuffers[kNumBuffers] = {};

bool eOcclusionBufferMgr::Initialize()
{
    if (!eGeom::s_geomMgrPool.GetAllocator()->GetStart())
        eGeom::Initialize();
    for (eOcclusionBuffer*& slot : s_pBuffers)
    {
        if (!slot)
            slot = new (&eGeom::s_geomMgrPool) eOcclusionBuffer;
    }
    return true;
}

void eOcclusionBufferMgr::Uninitialize()
{
    for (eOcclusionBuffer*& slot : s_pBuffers)
    {
        if (slot)
        {
            // The buffer was built in pool memory, so its destructor is called by hand to release
            // the arrays before the object's own memory goes back.
            slot->~eOcclusionBuffer();
            cMemPool::FreePtr(slot);
            slot = nullptr;
        }
    }
}

eOcclusionBuffer* eOcclusionBufferMgr::AllocateBuffer()
{
    for (eOcclusionBuffer* buffer : s_pBuffers)
    {
        if (buffer && !buffer->IsInUse())
        {
            buffer->SetInUse(true);
            return buffer;
        }
    }
    return nullptr;
}

void eOcclusionBufferMgr::FreeBuffer(eOcclusionBuffer* buffer)
{
    // The arrays stay, so a later view of the same size reuses them.
    if (buffer)
        buffer->SetInUse(false);
}

void eOcclusionBufferMgr::RenderOcclusion(const eCamera& camera, eOcclusionBuffer* buffer, eOcclusionAABBTree& tree)
{
    // Sizing comes first, since the target command records the array's address and size.
    buffer->Initialize(camera);
    eOcclusionCmdBuffer cmds;
    cmds.Begin();
    const float w = static_cast<float>(buffer->GetWidth()), h = static_cast<float>(buffer->GetHeight());
    cmds.SetTarget(buffer->GetDepth(), buffer->GetWidth(), buffer->GetHeight());
    cmds.SetClear(1.0f);
    // Maps x from -1..1 to 0..w and y from 1..-1 to 0..h, so row 0 is the top; z passes unchanged.
    cmds.SetViewport(mVec4(0.5f * w, -0.5f * h, 1.0f, 1.0f), mVec4(0.5f * w, 0.5f * h, 0.0f, 0.0f));
    // Must precede the occluders, whose matrices are combined with this one as they are read.
    cmds.SetWorldToClip(camera.GetWorldToProjection());
    buffer->CullOcclusion(cmds, camera, tree);
    cmds.End();
    cmds.RunCmdBuffer();
    buffer->GenerateHierarchalDepthMaps();
}
