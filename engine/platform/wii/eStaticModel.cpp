// The console half of the static model: drawing one record through the
// mesh's draw data.
#include "engine/geom/eStaticModel.h"

#include "core/cEndian.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/platform/wii/eMeshInstanceColors.h"
#include "engine/platform/wii/eNormalTable.h"
#include "engine/platform/wii/eStaticMeshVisData.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eCamera.h"
#include "sdk/gx/GX.h"

namespace
{
// The top bit of a draw's tie-break key marks a record without a triangle list to draw.
constexpr uint32_t kKeyDrawsNothing = 0x80000000u;
} // namespace

// Draws the one triangle list that info's key selects. Scales, transform and render state are sent
// only where the change flags ask for it; the array pointers are set on each draw, since they
// depend on the list.
void eStaticModel::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                        const eDrawContext::eState& state) const
{
    const eStaticMesh* mesh = GetStaticMesh();
    const eStaticMeshVisData* vis = mesh ? mesh->GetVisData() : nullptr;
    if (!vis)
        return;

    const uint32_t changes = state.m_nChangeFlags;
    if (changes & eDrawContext::kChangeTemplate)
    {
        // Positions scaled by the mesh, texture coordinates with 11 fraction
        // bits, normals of 1/127.
        dc.SetFixedPointInvScale(mesh->GetPositionScale(), 1.0f / 2048.0f, 1.0f / 127.0f, 1.0f);
        dc.SetColor(eColor(0xFFFFFFFFu));
    }
    if (changes & eDrawContext::kChangeObject)
    {
        const eGeomDrawState& drawState = GetGeomDrawState();
        dc.SetOpacity(info.m_fOpacity);
        const float s = drawState.m_fScale;
        const unsigned flags = drawState.m_nGeomFlags;
        // The object's single scale acts just on the axes whose flag is set; the others stay at 1.
        const mVec3 scale(flags & kFlagScaleX ? s : 1.0f, flags & kFlagScaleY ? s : 1.0f,
                          flags & kFlagScaleZ ? s : 1.0f);
        mOCS frame = drawState.m_localToWorld;
        // The object keeps its rotation but takes the camera's position, so it moves along with
        // the viewer.
        if (flags & kFlagViewerCentred)
            frame.position = camera.GetCameraToWorld().position;
        dc.SetLocalToWorld(frame, scale);
    }
    // Comes after the scales and the transform, and before the key is tested, so the state is
    // applied even if the key then draws nothing.
    if ((changes & (eDrawContext::kChangeTemplate | eDrawContext::kChangeObject)) && state.m_pTemplate)
        dc.ApplyStatePlatform(camera, state.m_pMaterial, state.m_pTemplate, changes, state.m_nPassIndex,
                              state.m_nVertexFormat, state.m_nVertexType, state.m_nPixelFormat);

    const uint32_t key = info.m_nTieBreak;
    if (key & kKeyDrawsNothing)
        return;
    // The key's upper half is the group and its lower half the list within it: 0x00020003 is list
    // 3 of group 2, and if that group starts at list 10, list 13 is drawn. With the top bit known
    // to be clear, the group cannot be negative.
    const int group = static_cast<int>(key >> 16);
    if (group >= vis->m_triGroups.GetSize())
        return;
    const int index = vis->m_triGroups[group].m_nFirstList + static_cast<int>(key & 0xFFFFu);
    if (index >= vis->m_triLists.GetSize())
        return;
    const eStaticMeshVisTriList& list = vis->m_triLists[index];
    if (!list.m_pDisplayList)
        return;

    // The list's indices count from its first vertex and texture
    // coordinate; its display list was checked against these arrays.
    const uint32_t firstVertex = static_cast<uint32_t>(list.m_nFirstVertex);
    // A position is three 16-bit values, hence the stride of 6: a first vertex of 100 starts 600
    // bytes in.
    GXSetArray(GX_VA_POS, vis->m_pPositions ? vis->m_pPositions + firstVertex * 6 : nullptr, 6);
    // Normals are shared by all meshes, so their base does not move with the list.
    GXSetArray(GX_VA_NRM, eNormalTable::s_normalTableImage, 16);
    GXSetArray(GX_VA_TEX0,
               vis->m_pTexCoords ? vis->m_pTexCoords + static_cast<uint32_t>(list.m_nFirstTexCoord) * 4 : nullptr, 4);
    // Colours baked with the mesh come from its own data; otherwise they belong to the instance
    // and are looked up with the mesh's colour count.
    const uint8_t* colors = nullptr;
    if (mesh->GetBakeMode() == eMesh::kBakedWithMesh)
        colors = vis->m_pColors;
    else
        colors = eMeshInstanceColors::Find(GetInstanceLighting(), false, vis->m_nColors);
    // A stride of 0 makes every colour index read the same fallback entry, so the display list
    // needs no change when there are no colours.
    if (colors)
        GXSetArray(GX_VA_CLR0, colors + firstVertex * 2, 2);
    else
        GXSetArray(GX_VA_CLR0, eMeshInstanceColors::GetFallback(), 0);
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatRigidFloatN);
    GXCallDisplayList(list.m_pDisplayList, list.m_nDisplayListSize);
}
