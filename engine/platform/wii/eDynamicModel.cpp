// The console half of the animated model: skinning its groups on the main
// processor into the per-frame cache, and drawing one record from the mesh's
// rigid lists or the skinned cache.
#include "engine/anim/eDynamicModel.h"

#include "core/cEndian.h"
#include "core/cSaturate.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/platform/wii/eDynamicMeshVisData.h"
#include "engine/platform/wii/eMeshInstanceColors.h"
#include "engine/platform/wii/eNormalTable.h"
#include "engine/platform/wii/eSkinnedVertexCache.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eCamera.h"
#include "math/mMatrix4.h"
#include "math/mSimd.h"
#include "sdk/gx/GX.h"
#include "sdk/os/OSCache.h"

#include <algorithm>

namespace
{
constexpr uint32_t kGroupMask = 0x3FFFFFFFu;
constexpr int kLevelShift = 30;
// The record's vertex format of rigid lists; any other draws skinned ones.
constexpr int kRigidRecordFormat = 1;

// One bone's matrix: the axis rows and the translation.
struct eSkinRows
{
    mSimd4 x, y, z, t;

    explicit eSkinRows(const mMatrix4& m)
        : x(mSimdLoad(&m.row[0])), y(mSimdLoad(&m.row[1])), z(mSimdLoad(&m.row[2])), t(mSimdLoad(&m.row[3]))
    {
    }
    mSimd4 Point(mSimd4 p) const { return p[0] * x + p[1] * y + p[2] * z + t; }
    mSimd4 Normal(mSimd4 n) const { return n[0] * x + n[1] * y + n[2] * z; }
};

// Where one group's skinned vertices go, and the mesh's scales.
struct eSkinOutput
{
    uint8_t* position;
    int8_t* normal;
    float positionScale;
    float outputScale;

    // The bind position scaled to model units, the normal with its 6
    // fraction bits.
    mSimd4 Position(const eDynamicMeshSkinVertex& v) const
    {
        const mSimd4 p = {static_cast<float>(v.m_position[0]), static_cast<float>(v.m_position[1]),
                          static_cast<float>(v.m_position[2]), 0.0f};
        return p * positionScale;
    }
    static mSimd4 Normal(const eDynamicMeshSkinVertex& v)
    {
        const mSimd4 n = {static_cast<float>(v.m_normal[0]), static_cast<float>(v.m_normal[1]),
                          static_cast<float>(v.m_normal[2]), 0.0f};
        return n / 64.0f;
    }
    // The next output vertex: the position in units of the skinned-output
    // scale (big-endian, as the graphics processor reads it), the normal
    // with 6 fraction bits, both truncated toward zero and saturated.
    void Store(mSimd4 p, mSimd4 n)
    {
        const mSimd4 scaledP = p * outputScale;
        const mSimd4 scaledN = n * 64.0f;
        for (int i = 0; i < 3; ++i)
        {
            cStoreBE16(position + 2 * i, static_cast<uint16_t>(cSaturate<int16_t>(scaledP[i])));
            normal[i] = cSaturate<int8_t>(scaledN[i]);
        }
        position += eSkinnedVertexCache::kPosSize;
        normal += eSkinnedVertexCache::kNormSize;
    }
};

// count vertices that each use one bone, in runs that share it: the run's
// first vertex gives its length. A run that overshoots the section is cut at
// its end; a length below 1 ends the section.
void SkinOneWeight(const eDynamicMeshSkinVertex* v, int count, const mMatrix4* palette, eSkinOutput& out)
{
    while (count > 0)
    {
        const int run = std::min(v->GetRunLength(), count);
        if (run < 1)
            return;
        const eSkinRows m(palette[v->m_nBone0]);
        for (const eDynamicMeshSkinVertex* end = v + run; v < end; ++v)
            out.Store(m.Point(out.Position(*v)), m.Normal(eSkinOutput::Normal(*v)));
        count -= run;
    }
}

// count vertices of Weights bones each: the weights as stored (/ 255), a
// fourth one the rest of 1; the blend is the weighted sum of the vertex as
// each bone places it, not renormalised.
template <int Weights>
void SkinBlended(const eDynamicMeshSkinVertex* v, int count, const mMatrix4* palette, eSkinOutput& out)
{
    for (const eDynamicMeshSkinVertex* end = v + count; v < end; ++v)
    {
        const mSimd4 stored = {static_cast<float>(v->m_nWeights[0]), static_cast<float>(v->m_nWeights[1]),
                               static_cast<float>(v->m_nWeights[2]), 0.0f};
        const mSimd4 w = stored / 255.0f;
        const uint8_t bones[4] = {v->m_nBone0, v->m_nBone1, v->m_nBone2, v->m_nBone3};
        const mSimd4 p = out.Position(*v);
        const mSimd4 n = eSkinOutput::Normal(*v);
        const eSkinRows m0(palette[bones[0]]);
        mSimd4 blendedP = w[0] * m0.Point(p);
        mSimd4 blendedN = w[0] * m0.Normal(n);
        for (int k = 1; k < Weights; ++k)
        {
            const float weight = k < 3 ? w[k] : 1.0f - (w[0] + w[1] + w[2]);
            const eSkinRows m(palette[bones[k]]);
            blendedP += weight * m.Point(p);
            blendedN += weight * m.Normal(n);
        }
        out.Store(blendedP, blendedN);
    }
}

// The world frame with the model's scale on the axes its flags name.
void SetObjectMatrix(eDrawContext& dc, const mOCS& frame, const eGeom::eGeomDrawState& drawState)
{
    const float s = drawState.m_fScale;
    const unsigned flags = drawState.m_nGeomFlags;
    dc.SetLocalToWorld(frame, mVec3(flags & eGeom::kFlagScaleX ? s : 1.0f, flags & eGeom::kFlagScaleY ? s : 1.0f,
                                    flags & eGeom::kFlagScaleZ ? s : 1.0f));
}

// The colours a list draws with: the mesh's own (colour mode 1), else the
// model's baked colours when they cover the mesh's, else one grey.
void SetColorArray(const eDynamicMesh& mesh, const eMeshInstanceDataManager::tRef& lighting, const uint8_t* own,
                   uint32_t count, bool skinned, uint32_t first)
{
    const uint8_t* colors =
        mesh.GetBakeMode() == eMesh::kBakedWithMesh ? own : eMeshInstanceColors::Find(lighting, skinned, count);
    if (colors)
        GXSetArray(GX_VA_CLR0, colors + first * 2, 2);
    else
        GXSetArray(GX_VA_CLR0, eMeshInstanceColors::GetFallback(), 0);
}

const eDynamicMeshDisplayList& LevelOfDetail(const eDynamicMeshDisplayList* lists, int16_t count, int level)
{
    return lists[std::max(0, std::min(level, count - 1))];
}
} // namespace

bool eDynamicModel::NeedsSkinning(int state, int group) const
{
    if (state < 0 || state >= m_skinningFrameStamps.GetSize() || group < 0 ||
        group >= m_skinningFrameStamps[state].GetSize())
        return false;
    return m_skinningFrameStamps[state][group].m_nFrame != eVideo::s_nCurFrame;
}

void eDynamicModel::SkinVertices(int state, int group, const void* palette) const
{
    const eDynamicMesh* mesh = GetDynamicMesh();
    const eDynamicMeshVisData* vis = mesh ? mesh->GetDrawData() : nullptr;
    // The reader checked every bone a vertex uses against the mesh's bones,
    // so a palette of that many matrices is never read past.
    if (!vis || !palette || state < 0 || state >= vis->m_states.GetSize() ||
        state >= m_skinningFrameStamps.GetSize() || m_modelDrawState.m_boneMatrices.GetSize() < mesh->m_bones.GetSize())
        return;
    const auto& groups = vis->m_states[state].m_skinLists;
    if (group < 0 || group >= groups.GetSize() || group >= m_skinningFrameStamps[state].GetSize() ||
        groups[group].GetSize() == 0)
        return;
    // Every list of the group draws from the vertices of its first; the
    // reader checked that they lie inside the skin vertices and use only
    // bones of the mesh.
    const eDynamicMeshSkinTriList& list = groups[group][0];
    const int64_t total = list.GetNumVertices();
    int32_t first = 0;
    if (total > eSkinnedVertexCache::kMaxVerts || !eSkinnedVertexCache::Allocate(static_cast<int32_t>(total), &first))
        return;
    eSkinningStamp& stamp = m_skinningFrameStamps[state][group];
    stamp.m_nFrame = eVideo::s_nCurFrame;
    stamp.m_nStamp = static_cast<uint32_t>(eVideo::s_nCurFrame) << 16 | (static_cast<uint32_t>(first) & 0xFFFFu);

    uint8_t* positions = eSkinnedVertexCache::GetPositions() + first * eSkinnedVertexCache::kPosSize;
    int8_t* normals =
        reinterpret_cast<int8_t*>(eSkinnedVertexCache::GetNormals() + first * eSkinnedVertexCache::kNormSize);
    eSkinOutput out{positions, normals, mesh->GetPositionScale(), mesh->GetSkinnedOutputScale()};
    const mMatrix4* bones = static_cast<const mMatrix4*>(palette);
    const eDynamicMeshSkinVertex* v = vis->m_skinVertices.GetData() + list.m_nFirstSkinVertex;
    const int16_t* counts = list.m_nWeightCounts;
    SkinOneWeight(v, counts[0], bones, out);
    v += counts[0];
    SkinBlended<2>(v, counts[1], bones, out);
    v += counts[1];
    SkinBlended<3>(v, counts[2], bones, out);
    v += counts[2];
    SkinBlended<4>(v, counts[3], bones, out);

    const uint32_t n = static_cast<uint32_t>(total);
    DCStoreRangeNoSync(positions, n * eSkinnedVertexCache::kPosSize);
    DCStoreRangeNoSync(normals, n * eSkinnedVertexCache::kNormSize);
}

void eDynamicModel::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                         const eDrawContext::eState& state) const
{
    const eDynamicMesh* mesh = GetDynamicMesh();
    const eDynamicMeshVisData* vis = mesh ? mesh->GetDrawData() : nullptr;
    if (!vis)
        return;

    const uint32_t changes = state.m_nChangeFlags;
    if (changes & eDrawContext::kChangeTemplate)
        dc.SetFixedPointInvScale(mesh->GetPositionScale(), 1.0f / 2048.0f, 1.0f / 127.0f, 1.0f);
    if (changes & eDrawContext::kChangeObject)
    {
        dc.SetOpacity(info.m_fOpacity);
        dc.SetColor(m_modelDrawState.m_ambientColor);
    }

    const int meshState = m_modelDrawState.m_nMeshState;
    if (meshState < 0 || meshState >= vis->m_states.GetSize())
        return;
    const uint32_t group = info.m_nTieBreak & kGroupMask;
    const int level = static_cast<int>(info.m_nTieBreak >> kLevelShift);
    const eDynamicMeshState& lists = vis->m_states[meshState];
    const bool rigid = info.m_nVertexFormat == kRigidRecordFormat;
    const int numGroups = rigid ? lists.m_objectLists.GetSize() : lists.m_skinLists.GetSize();
    if (group >= static_cast<uint32_t>(numGroups))
        return;

    const eGeomDrawState& drawState = GetGeomDrawState();
    // Per list: its matrix, then the material state that takes it.
    auto applyState = [&](const mOCS& frame) {
        SetObjectMatrix(dc, frame, drawState);
        if (state.m_pTemplate)
            dc.ApplyStatePlatform(camera, state.m_pMaterial, state.m_pTemplate, changes | eDrawContext::kChangeMaterial,
                                  state.m_nPassIndex, state.m_nVertexFormat, state.m_nVertexType,
                                  state.m_nPixelFormat);
    };

    if (rigid)
    {
        const cArray<mOCS>& frames = m_modelDrawState.m_nodeFrames;
        const cArray<eDynamicMeshObjectTriList>& objects = lists.m_objectLists[static_cast<int>(group)];
        for (int i = 0; i < objects.GetSize(); ++i)
        {
            const eDynamicMeshObjectTriList& list = objects[i];
            const int node = list.m_nNodeIndex;
            applyState(node >= 0 && node < frames.GetSize() ? frames[node] : drawState.m_localToWorld);
            const uint32_t firstVertex = static_cast<uint32_t>(list.m_nFirstVertex);
            GXSetArray(GX_VA_POS, vis->m_pPositions ? vis->m_pPositions + firstVertex * 6 : nullptr, 6);
            GXSetArray(GX_VA_NRM, eNormalTable::s_normalTableImage, 16);
            GXSetArray(GX_VA_TEX0,
                       vis->m_pTexCoords ? vis->m_pTexCoords + static_cast<uint32_t>(list.m_nFirstTexCoord) * 4
                                         : nullptr,
                       4);
            SetColorArray(*mesh, GetInstanceLighting(), vis->m_pRigidColors, vis->m_nRigidColors, false, firstVertex);
            eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatRigidFloatN);
            const eDynamicMeshDisplayList& dl = LevelOfDetail(list.m_displayLists, list.m_nNumDisplayLists, level);
            GXCallDisplayList(dl.m_pData, dl.m_nSize);
        }
        return;
    }

    // Skinned lists draw only from this frame's range of the group.
    if (meshState >= m_skinningFrameStamps.GetSize() ||
        static_cast<int>(group) >= m_skinningFrameStamps[meshState].GetSize())
        return;
    const eSkinningStamp& stamp = m_skinningFrameStamps[meshState][static_cast<int>(group)];
    if (stamp.m_nFrame != eVideo::s_nCurFrame)
        return;
    const uint32_t offset = stamp.m_nStamp & 0xFFFFu;
    const cArray<eDynamicMeshSkinTriList>& skins = lists.m_skinLists[static_cast<int>(group)];
    for (int i = 0; i < skins.GetSize(); ++i)
    {
        const eDynamicMeshSkinTriList& list = skins[i];
        applyState(drawState.m_localToWorld);
        GXSetArray(GX_VA_POS, eSkinnedVertexCache::GetPositions() + offset * eSkinnedVertexCache::kPosSize,
                   eSkinnedVertexCache::kPosSize);
        GXSetArray(GX_VA_NRM, eSkinnedVertexCache::GetNormals() + offset * eSkinnedVertexCache::kNormSize,
                   eSkinnedVertexCache::kNormSize);
        GXSetArray(GX_VA_TEX0,
                   vis->m_pTexCoords ? vis->m_pTexCoords + static_cast<uint32_t>(list.m_nFirstTexCoord) * 4 : nullptr,
                   4);
        SetColorArray(*mesh, GetInstanceLighting(), vis->m_pSkinColors, vis->m_nSkinColors, true,
                      static_cast<uint32_t>(list.m_nFirstSkinVertex));
        eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatRigid);
        const eDynamicMeshDisplayList& dl = LevelOfDetail(list.m_displayLists, list.m_nNumDisplayLists, level);
        GXCallDisplayList(dl.m_pData, dl.m_nSize);
    }
}
