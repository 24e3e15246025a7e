// Any bytes as a skeletal mesh: the first byte picks what is read, the rest
// is the file. Its low four bits pick:
//   0:    a dynamic-mesh block (the mesh block and its console block);
//   1-6:  a block holding one record kind as a count and its records
//         (nodes, node order, bones, look-ats, IK controls, IK joints);
//   7, 8: a block holding the colliders or the joints (stored objects);
//   10:   a whole mesh file read into a fresh mesh whose pool has a video
//         pool (none with bit 5), after which every display list of every
//         triangle list is run through the graphics stand-in with the
//         arrays' limits set to what the mesh holds (a skinned list's
//         positions and normals to its group's skinned vertices): an
//         indexed read past a limit means the reader let an index through;
//         then a model of the mesh skins every skin group of every state
//         with an identity palette into the skinned-vertex cache and draws
//         every record (each group rigid and skinned, at every level of
//         detail), its skinned reads bounded by the group's range;
//   else: a block holding the skeleton part of the console block.
// Bit 7 gives the mesh drawing data first; bit 6 destroys the copy after
// its source instead of before. Whatever was read, the skeleton is checked,
// every node's name is looked up (from the start and from past the node),
// the mesh is copied into a fresh mesh, freed and both are destroyed; the
// sanitizers and the pool checks watch the arrays, the shared drawing data
// and the colliders and joints the meshes own.
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/platform/wii/eDynamicMeshVisData.h"
#include "engine/platform/wii/eNormalTable.h"
#include "engine/platform/wii/eSkinnedVertexCache.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "fuzz/support/FuzzDisc.h"
#include "sdk/gx/GX.h"
#include "sdk/gx/GXHost.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
cMemPool* Pool()
{
    static cDynamicMemPool pool("fuzz dynamic mesh", 8 * 1024 * 1024, 0);
    return &pool;
}

cMemPool* VideoPool()
{
    static cDynamicMemPool pool("fuzz dynamic mesh video", 8 * 1024 * 1024, 0);
    return &pool;
}

// The mesh's pool with a video pool among its values.
cMemPool* PoolWithVideo()
{
    static cDynamicMemPool pool("fuzz dynamic mesh with video", 8 * 1024 * 1024, 0);
    static const bool linked = pool.SetValue(eVideo::GetVideoPoolId(), VideoPool());
    (void)linked;
    return &pool;
}

// An array from element first on (elements of size bytes); null for none.
const uint8_t* At(const uint8_t* base, int32_t first, size_t size)
{
    return base && first >= 0 ? base + static_cast<size_t>(first) * size : nullptr;
}

// Bytes of an array from a list's first element to its end.
size_t Remaining(uint32_t count, int32_t first, uint32_t size)
{
    return first >= 0 && static_cast<uint32_t>(first) < count ? (count - static_cast<uint32_t>(first)) * size : 0;
}

void CallList(const eDynamicMeshDisplayList& list)
{
    GXCallDisplayList(list.m_pData, list.m_nSize);
    GXDrawDone();
    if (GXHostGetStats().unsupportedMask & kGXUnsupportedIndex)
        std::abort();
}

void BeginList(eVideoPlatform::eVertexFormat format)
{
    alignas(32) static uint8_t fifo[64 * 1024];
    GXInit(fifo, sizeof fifo);
    GXSetScissor(0, 0, 64, 64);
    eVideoPlatform::ConfigureVertexFormats();
    eVideoPlatform::s_rstate.m_eVertexFormat = eVideoPlatform::kVertexFormatNone;
    eVideoPlatform::SetVertexFormat(format);
}

// Every display list of every list, with the arrays the draw code points at.
void DrawEveryList(const eDynamicMesh& mesh)
{
    const eDynamicMeshVisData* vis = mesh.GetDrawData();
    if (!vis)
        return;
    GXHostReset();
    GXHostSetRasterize(true);
    std::vector<uint8_t> skinned;
    for (int s = 0; s < vis->m_states.GetSize(); ++s)
    {
        const eDynamicMeshState& state = vis->m_states[s];
        for (int g = 0; g < state.m_objectLists.GetSize(); ++g)
            for (int i = 0; i < state.m_objectLists[g].GetSize(); ++i)
            {
                const eDynamicMeshObjectTriList& list = state.m_objectLists[g][i];
                for (int d = 0; d < list.m_nNumDisplayLists && d < eDynamicMeshObjectTriList::kMaxDisplayLists; ++d)
                {
                    BeginList(eVideoPlatform::kVertexFormatRigidFloatN);
                    GXSetArray(GX_VA_POS, At(vis->m_pPositions, list.m_nFirstVertex, 6), 6);
                    GXSetArray(GX_VA_NRM, eNormalTable::s_normalTableImage, 16);
                    GXSetArray(GX_VA_CLR0, At(vis->m_pRigidColors, list.m_nFirstVertex, 2), 2);
                    GXSetArray(GX_VA_TEX0, At(vis->m_pTexCoords, list.m_nFirstTexCoord, 4), 4);
                    GXHostSetArrayLimit(GX_VA_POS, Remaining(vis->m_nPositions / 3, list.m_nFirstVertex, 6));
                    GXHostSetArrayLimit(GX_VA_NRM, eNormalTable::kNumNormals * 16);
                    GXHostSetArrayLimit(GX_VA_CLR0, Remaining(vis->m_nRigidColors, list.m_nFirstVertex, 2));
                    GXHostSetArrayLimit(GX_VA_TEX0, Remaining(vis->m_nTexCoords / 2, list.m_nFirstTexCoord, 4));
                    CallList(list.m_displayLists[d]);
                }
            }
        for (int g = 0; g < state.m_skinLists.GetSize(); ++g)
        {
            const cArray<eDynamicMeshSkinTriList>& group = state.m_skinLists[g];
            const int64_t count = group.GetSize() > 0 ? group[0].GetNumVertices() : 0;
            // The group's skinned output: positions (6 bytes) and normals (3).
            skinned.assign(static_cast<size_t>(count) * 9 + 1, 0);
            for (int i = 0; i < group.GetSize(); ++i)
            {
                const eDynamicMeshSkinTriList& list = group[i];
                for (int d = 0; d < list.m_nNumDisplayLists && d < eDynamicMeshSkinTriList::kMaxDisplayLists; ++d)
                {
                    BeginList(eVideoPlatform::kVertexFormatRigid);
                    GXSetArray(GX_VA_POS, skinned.data(), 6);
                    GXSetArray(GX_VA_NRM, skinned.data() + 6 * count, 3);
                    GXSetArray(GX_VA_CLR0, At(vis->m_pSkinColors, list.m_nFirstSkinVertex, 2), 2);
                    GXSetArray(GX_VA_TEX0, At(vis->m_pTexCoords, list.m_nFirstTexCoord, 4), 4);
                    GXHostSetArrayLimit(GX_VA_POS, static_cast<size_t>(count) * 6);
                    GXHostSetArrayLimit(GX_VA_NRM, static_cast<size_t>(count) * 3);
                    GXHostSetArrayLimit(GX_VA_CLR0, Remaining(vis->m_nSkinColors, list.m_nFirstSkinVertex, 2));
                    GXHostSetArrayLimit(GX_VA_TEX0, Remaining(vis->m_nTexCoords / 2, list.m_nFirstTexCoord, 4));
                    CallList(list.m_displayLists[d]);
                }
            }
        }
    }
    GXHostReset();
}

// A model of the mesh: per state, after a flip, every skin group skinned
// with an identity palette, then every record drawn.
void SkinAndDrawEveryRecord(eDynamicMesh& mesh)
{
    const eDynamicMeshVisData* vis = mesh.GetDrawData();
    static const bool cacheReady = eSkinnedVertexCache::Initialize();
    if (!vis || !cacheReady || !cManager::Add(&mesh))
        return;
    {
        eDynamicModelTemplate modelTemplate;
        modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
        eDynamicModel model;
        model.SetTemplatePointer(&modelTemplate);
        model.Reset(Pool(), true);
        const std::vector<mMatrix4> palette(static_cast<size_t>(std::max(1, mesh.m_bones.GetSize())),
                                            mMatrix4::Identity());
        static eDrawContext dc;
        const eCamera camera;
        GXHostReset();
        GXHostSetRasterize(true);
        for (int s = 0; s < vis->m_states.GetSize(); ++s)
        {
            const eDynamicMeshState& state = vis->m_states[s];
            model.GetDynamicModelDrawState().m_nMeshState = s;
            eSkinnedVertexCache::Flip();
            ++eVideo::s_nCurFrame;
            for (int g = 0; g < state.m_skinLists.GetSize(); ++g)
                if (model.NeedsSkinning(s, g))
                    model.SkinVertices(s, g, palette.data());
            const int groups = std::max(state.m_objectLists.GetSize(), state.m_skinLists.GetSize()) + 1;
            for (int g = 0; g < groups; ++g)
                for (int format = 1; format <= 2; ++format)
                    for (uint32_t level = 0; level < 4; ++level)
                    {
                        BeginList(format == 1 ? eVideoPlatform::kVertexFormatRigidFloatN
                                              : eVideoPlatform::kVertexFormatRigid);
                        // A skinned record reads its group's range of the cache.
                        size_t count = SIZE_MAX / 8;
                        if (format == 2 && g < state.m_skinLists.GetSize() && state.m_skinLists[g].GetSize() > 0)
                            count = static_cast<size_t>(state.m_skinLists[g][0].GetNumVertices());
                        GXHostSetArrayLimit(GX_VA_POS, format == 2 ? count * eSkinnedVertexCache::kPosSize : SIZE_MAX);
                        GXHostSetArrayLimit(GX_VA_NRM, format == 2 ? count * eSkinnedVertexCache::kNormSize : SIZE_MAX);
                        eDrawContext::eInfo info{};
                        info.m_nTieBreak = level << 30 | static_cast<uint32_t>(g);
                        info.m_nVertexFormat = static_cast<uint8_t>(format);
                        info.m_fOpacity = 1.0f;
                        eDrawContext::eState drawState(dc, &camera, nullptr, nullptr, 0, 0, 1, 0, nullptr,
                                                       eDrawContext::kChangeAll);
                        model.Draw(dc, camera, info, drawState);
                        GXDrawDone();
                        if (GXHostGetStats().unsupportedMask & kGXUnsupportedIndex)
                            std::abort();
                    }
        }
        GXHostReset();
    }
    cManager::Remove(&mesh);
}

void ReadPart(uint8_t selector, cFile& file, eDynamicMesh& mesh)
{
    const uint8_t kind = selector & 0x0F;
    if (kind == 0)
    {
        mesh.Read(file, Pool());
        return;
    }
    if (kind == 10)
    {
        mesh.Read(file, (selector & 0x20) ? Pool() : PoolWithVideo());
        DrawEveryList(mesh);
        SkinAndDrawEveryRecord(mesh);
        return;
    }
    cReadBlock block(file);
    switch (kind)
    {
    case 1: block.Read(mesh.m_nodes); break;
    case 2: block.Read(mesh.m_nodeOrder); break;
    case 3: block.Read(mesh.m_bones); break;
    case 4: block.Read(mesh.m_lookAts); break;
    case 5: block.Read(mesh.m_ikControls); break;
    case 6: block.Read(mesh.m_ikJoints); break;
    case 7: mesh.m_colliders.Read(block); break;
    case 8: mesh.m_joints.Read(block); break;
    default: mesh.ReadSkeleton(block); break;
    }
    block.Skip();
}

void ReadAndExercise(uint8_t selector, cFile& file)
{
    cMemPool* pool = Pool();
    auto* mesh = static_cast<eDynamicMesh*>(eDynamicMesh::New(pool, nullptr));
    auto* copy = static_cast<eDynamicMesh*>(eDynamicMesh::New(pool, nullptr));
    if (!mesh || !copy)
    {
        delete mesh;
        delete copy;
        return;
    }
    if (selector & 0x80)
        mesh->AdoptDrawData(new (pool) eDynamicMeshVisData());
    ReadPart(selector, file, *mesh);
    mesh->CheckSkeleton();
    for (int i = 0; i < mesh->m_nodes.GetSize(); ++i)
    {
        const cName& name = mesh->m_nodes[i].m_name;
        const int found = mesh->GetNodeIndex(name, 0);
        if (found >= 0)
            mesh->GetNodeIndex(name, found + 1);
        mesh->GetNodeIndex(name, i + 1);
    }
    copy->AssignCopy(mesh);
    if (copy->m_nodes.GetSize() > 0)
        copy->m_nodes[0].m_name.SetText("changed");
    copy->CheckSkeleton();
    if (selector & 0x40)
    {
        mesh->Free();
        delete mesh;
        delete copy;
    }
    else
    {
        copy->Free();
        delete copy;
        delete mesh;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}
