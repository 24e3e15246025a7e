// The draw side of the dynamic model: the hand-over of its pose into the
// draw state, its occluders in the world's occlusion tree, the level of
// detail and the cull that turns the drawn state into draw records, skinning
// matrices and a lighting request.
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/config/eConfigBase.h"
#include "engine/material/eLightEnvironment.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialSet.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eOcclusionMesh.h"
#include "engine/world/eOcclusionAABBObject.h"
#include "engine/world/eWorld.h"
#include "math/mSimd.h"

#include <algorithm>

namespace
{
// Bits of the camera's cull type that the model's cull reads.
constexpr uint32_t kCullMain = 0x01;
constexpr uint32_t kCullExtra = 0x02;
constexpr uint32_t kCullLit = 0x04;
constexpr uint32_t kCullShadow = 0x08;
// Counts as a shadow view like kCullShadow, so a mesh has to pass both mesh tests in Cull: not
// m_bOutOfCullType08Views, and m_bInCullType10Views set.
constexpr uint32_t kCullCasterShadow = 0x10;
// Has an effect only beside one of the two shadow bits and while the draw context asks for low
// detail shadows; Cull then takes level 3 before any forced or computed level.
constexpr uint32_t kCullLowDetail = 0x20;

// Vertex formats of the records: rigid and skinned geometry.
constexpr int kRigidFormat = 1;
constexpr int kSkinnedFormat = 2;
constexpr int kVertexType = 1;

// The threshold of a level whose distance is missing.
constexpr float kMissingDistance = 9000.0f;
// Occluder slots a model without a mesh may have left in the tree.
constexpr int kMaxOccluderSlots = 125;

// The four rows of a frame on four lanes, the word past each row cleared.
struct eSimdFrame
{
    // Clearing the fourth lane matters: Direction and Point then yield 0 there, and ComposeBone
    // relies on that for the last column of its matrix.
    explicit eSimdFrame(const mOCS& o)
        : r0(mSimdXYZ(mSimdLoad(&o.basis.right))), r1(mSimdXYZ(mSimdLoad(&o.basis.forward))),
          r2(mSimdXYZ(mSimdLoad(&o.basis.up))), r3(mSimdXYZ(mSimdLoad(&o.position)))
    {
    }
    // A direction (row) carried by the basis, and a point by the frame.
    mSimd4 Direction(mSimd4 v) const
    {
        // Each component of v scales one basis row, and the fourth lane of v is ignored. For v =
        // (0, 2, 0) the result is twice r1, whatever the position in r3.
        return r0 * __builtin_shufflevector(v, v, 0, 0, 0, 0) + r1 * __builtin_shufflevector(v, v, 1, 1, 1, 1) +
               r2 * __builtin_shufflevector(v, v, 2, 2, 2, 2);
    }
    mSimd4 Point(mSimd4 v) const { return Direction(v) + r3; }

    mSimd4 r0, r1, r2, r3;
};

// The 4 x 4 matrix of bind, then node, then toModel (row vectors).
void ComposeBone(const mOCS& bind, const mOCS& node, const eSimdFrame& toModel, mMatrix4* out)
{
    const eSimdFrame n(node);
    const eSimdFrame b(bind);
    // The three basis rows go through as directions, so only the last row picks up translation.
    // With identity bases, a bind position of (1, 0, 0), a node at (0, 5, 0) and toModel at (0,
    // -5, 0) give a last row of (1, 0, 0).
    mSimd4 rows[4] = {toModel.Direction(n.Direction(b.r0)), toModel.Direction(n.Direction(b.r1)),
                      toModel.Direction(n.Direction(b.r2)), toModel.Point(n.Point(b.r3))};
    // The frames leave 0 in the fourth lane of all four rows; the translation row needs 1 there to
    // make an affine matrix for row vectors.
    rows[3][3] = 1.0f;
    for (int i = 0; i < 4; ++i)
        mSimdStore(&out->row[i], rows[i]);
}
} // namespace

// Hand-over.

void eDynamicModel::CopyUpdateToDrawState()
{
    // Read before the base class copy below, so that it still tells the state of the previous
    // hand-over; the comparison with active further down depends on it.
    const bool wasActive = (GetGeomDrawState().m_nGeomFlags & kFlagActive) != 0;
    const bool active = (GetGeomFlags() & kFlagActive) != 0;
    // The copy forgets the world of a model that leaves it.
    eWorld* world = GetWorld();
    eDynamicGeom::CopyUpdateToDrawState();

    eDynamicModelDrawState& draw = m_modelDrawState;
    const eDynamicModelUpdateState& update = m_modelUpdateState;
    const int nodes = update.m_nodeFrames.GetSize();
    if (draw.m_nodeFrames.GetSize() != nodes)
        draw.m_nodeFrames.SetSize(nodes);
    // Bounded by the size the array really has, so a SetSize that comes out short drops the last
    // frames instead of writing past the end.
    for (int i = 0; i < std::min(nodes, draw.m_nodeFrames.GetSize()); ++i)
        draw.m_nodeFrames[i] = update.m_nodeFrames[i];
    // Without a collider array the count is taken as 0, which empties the drawn frames whatever
    // m_nColliderStates says.
    const int colliders = m_pColliderStates ? m_nColliderStates : 0;
    if (draw.m_colliderFrames.GetSize() != colliders)
        draw.m_colliderFrames.SetSize(colliders);
    for (int i = 0; i < std::min(colliders, draw.m_colliderFrames.GetSize()); ++i)
        draw.m_colliderFrames[i] = m_pColliderStates[i].GetLocalToWorld();
    draw.m_skin = update.m_skin;
    draw.m_materialSet = update.m_materialSet;
    draw.m_ambientColor = update.m_ambientColor;

    // A model that left its world takes its occluders out of that world's
    // tree: the tree must not keep naming it.
    if (world && GetWorld() != world)
    {
        // The old world is passed in because GetWorld() no longer returns it. The drawn mesh state
        // is replaced only afterwards, since the removal looks up its occluder list through that
        // state.
        RemoveOccludersFrom(world);
        draw.m_nMeshState = update.m_nMeshState;
        return;
    }
    if (active != wasActive)
    {
        draw.m_nMeshState = update.m_nMeshState;
        if (active)
            AddOccluders();
        else
            RemoveOccluders();
    }
    else if (active && draw.m_nMeshState != update.m_nMeshState)
    {
        // The order matters: both calls find their list through draw.m_nMeshState. Going from
        // state 0 to 1, the entries of state 0 are removed first, then the state changes, then
        // those of state 1 are added.
        RemoveOccluders();
        draw.m_nMeshState = update.m_nMeshState;
        AddOccluders();
    }
    else
    {
        draw.m_nMeshState = update.m_nMeshState;
        UpdateOccluders();
    }
}

// Occluders.

const cArray<eOcclusionMesh>* eDynamicModel::GetDrawnOccluders() const
{
    // Looks up by the drawn mesh state, not the update one. The result points into the mesh's own
    // array and is null without a mesh or when the state is out of range, which callers must
    // check.
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh)
        return nullptr;
    const auto& states = mesh->GetOcclusionMeshes();
    const int state = m_modelDrawState.m_nMeshState;
    return state >= 0 && state < states.GetSize() ? &states[state] : nullptr;
}

void eDynamicModel::AddOccluders()
{
    eWorld* world = GetWorld();
    const cArray<eOcclusionMesh>* occluders = GetDrawnOccluders();
    if (!world || !occluders)
        return;
    eOcclusionAABBTree& tree = world->GetOcclusionTree();
    for (int i = 0; i < occluders->GetSize(); ++i)
    {
        // An entry is named by the model and the occluder's index, so the same pair built again
        // later finds it for removal. Occluders without vertices are never filed, but they keep
        // their index.
        const eOcclusionAABBObject entry(this, i);
        if ((*occluders)[i].m_vertices.GetSize() > 0 && !tree.Contains(entry))
            tree.AddObject(entry, true);
    }
}

void eDynamicModel::RemoveOccluders()
{
    RemoveOccludersFrom(GetWorld());
}

void eDynamicModel::RemoveOccludersFrom(eWorld* world)
{
    if (!world)
        return;
    eOcclusionAABBTree& tree = world->GetOcclusionTree();
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh || mesh->GetOcclusionMeshes().GetSize() == 0)
    {
        // With no occlusion meshes to tell which slots were filed, each index from 0 to 124 is
        // tried.
        for (int i = 0; i < kMaxOccluderSlots; ++i)
            tree.RemoveObject(eOcclusionAABBObject(this, i), true);
        return;
    }
    const cArray<eOcclusionMesh>* occluders = GetDrawnOccluders();
    if (!occluders)
        return;
    const int slots = std::min(static_cast<int>(mesh->m_nNumOccluders), occluders->GetSize());
    for (int i = 0; i < slots; ++i)
        if ((*occluders)[i].m_vertices.GetSize() > 0)
            tree.RemoveObject(eOcclusionAABBObject(this, i), true);
}

void eDynamicModel::UpdateOccluders()
{
    eWorld* world = GetWorld();
    const cArray<eOcclusionMesh>* occluders = GetDrawnOccluders();
    if (!world || !occluders)
        return;
    eOcclusionAABBTree& tree = world->GetOcclusionTree();
    // Adding an entry already held re-files it with its current box.
    for (int i = 0; i < occluders->GetSize(); ++i)
        if ((*occluders)[i].m_vertices.GetSize() > 0)
            tree.AddObject(eOcclusionAABBObject(this, i), true);
    tree.OnModified();
}

// Level of detail.

int eDynamicModel::CalcLODLevel(float distance) const
{
    // Returns 0 to 3, rising with distance. The thresholds are tried in order and the first one
    // beyond the distance wins.
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh || !mesh->GetDrawData())
        return 0;
    const eConfigBase* config = eConfigBase::s_pInstance;
    if (config && distance < config->m_fLodMinDistance)
        return 0;
    // Stretches all thresholds alike, the missing one included. Thresholds of 10, 20 and 40 with a
    // scale of 1.5 become 15, 30 and 60; a distance of exactly 30 is not below the second, so it
    // gives level 2.
    const float scale = mesh->m_fLODScale * (config ? config->m_fLodDistanceScale : 1.0f);
    for (int level = 0; level < 3; ++level)
    {
        float threshold = kMissingDistance;
        if (mesh->m_bOwnLODDistances)
        {
            if (level < mesh->m_lodDistances.GetSize())
                threshold = mesh->m_lodDistances[level];
        }
        else if (config && level < config->m_lodDistances.GetSize())
        {
            // Shared distances are adjusted by the mesh's m_fLODValue; a mesh's own distances are
            // used without it.
            threshold = config->m_lodDistances[level] * mesh->m_fLODValue;
        }
        if (distance < scale * threshold)
            return level;
    }
    return 3;
}

// Cull.

void eDynamicModel::Cull(eDrawContext& dc, const eCamera& camera, unsigned passId, const eViewport&,
                         const mFrustum&, unsigned, unsigned) const
{
    const eGeomDrawState& geomDraw = GetGeomDrawState();
    if (geomDraw.m_nLastCullId == passId)
        return;
    // Marked before the other tests, so a model rejected below is not examined again under the
    // same pass id, and one that is drawn adds its records once.
    geomDraw.m_nLastCullId = passId;

    const eDynamicModelTemplate* t = GetModelTemplate();
    const float opacity = GetDrawOpacity(camera);
    if (!t || opacity == 0.0f)
        return;
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh)
        return;
    const uint32_t cullType = camera.GetCullType();
    const bool shadow = (cullType & (kCullShadow | kCullCasterShadow)) != 0;
    if (shadow && mesh->m_bOutOfCullType08Views)
        return;
    if ((cullType & kCullCasterShadow) && !mesh->m_bInCullType10Views)
        return;
    if ((cullType & kCullExtra) && !t->m_bExtraCullFlag)
        return;
    const eDynamicModelDrawState& draw = m_modelDrawState;
    const int state = draw.m_nMeshState;
    const eMaterialSet* materials = draw.m_materialSet.Get();
    if (state < 0 || state >= GetNumMeshStates() || !materials)
        return;
    ++eVideo::s_nDynamicModels;

    const mVec3& position = geomDraw.m_localToWorld.position;
    // The plain distance goes into the draw records, while the level is picked from the camera's
    // FOV distance.
    const float distance = camera.GetDistanceTo(position);
    int level = 0;
    if (shadow && dc.IsLowLODShadows() && (cullType & kCullLowDetail))
        level = 3;
    else if (dc.IsForceLODEnabled())
        level = dc.GetForceLODLevel();
    else
        level = CalcLODLevel(camera.GetFOVDistanceTo(position));
    // A forced level can be any number, and the level has just two bits in the record word below.
    level = std::clamp(level, 0, 3);

    // Skinning matrices relative to the model's own frame.
    cArray<mMatrix4>& bones = draw.m_boneMatrices;
    if (bones.GetSize() > 0)
    {
        mOCS inverse;
        if (GetParent())
            inverse.AffineInverse(geomDraw.m_localToWorld);
        else
            inverse.Inverse(geomDraw.m_localToWorld);
        // Cancels the model's own placement, so the bone matrices hold only the pose relative to
        // the model and do not change when the whole model moves.
        const eSimdFrame toModel(inverse);
        const int count = std::min(bones.GetSize(), mesh->m_bones.GetSize());
        for (int b = 0; b < count; ++b)
        {
            // Skin bones map to consecutive nodes: with a first skin node of 4, bone 2 follows
            // node 6. A node outside the drawn frames falls back to the model's frame, which
            // toModel cancels, leaving just the bone's inverse bind transform.
            const int node = mesh->m_nFirstSkinNode + b;
            const mOCS& nodeFrame =
                node >= 0 && node < draw.m_nodeFrames.GetSize() ? draw.m_nodeFrames[node] : geomDraw.m_localToWorld;
            ComposeBone(mesh->m_bones[b].m_inverseBindTransform, nodeFrame, toModel, &bones[b]);
        }
    }

    const int slots = mesh->GetNumSlots();
    const cArray<bool>* rigidSlots =
        state < mesh->m_stateHasObjects.GetSize() ? &mesh->m_stateHasObjects[state] : nullptr;
    const cArray<bool>* skinnedSlots =
        state < mesh->m_stateHasSkins.GetSize() ? &mesh->m_stateHasSkins[state] : nullptr;
    for (int m = 0; m < slots; ++m)
    {
        const eMaterial* material = m < materials->m_materials.GetSize() ? materials->m_materials[m].Get() : nullptr;
        if (!material)
            continue;
        const bool rigid = rigidSlots && m < rigidSlots->GetSize() && (*rigidSlots)[m];
        const bool skinned = skinnedSlots && m < skinnedSlots->GetSize() && (*skinnedSlots)[m];
        // The slot sits in the low bits and the level in the top two: slot 5 at level 3 gives
        // 0xC0000005. Slots must therefore stay below 2 to the power of 30.
        const uint32_t word = static_cast<uint32_t>(m) | static_cast<uint32_t>(level) << 30;
        // A slot holding both rigid and skinned geometry gets two records for each material, with
        // that material's own cull flags.
        const auto add = [&](const eMaterial* layer) {
            if (rigid)
                dc.AddInfo(layer, kRigidFormat, kVertexType, layer->GetCullFlags(), 0, this, word, nullptr, distance,
                           opacity);
            if (skinned)
                dc.AddInfo(layer, kSkinnedFormat, kVertexType, layer->GetCullFlags(), 0, this, word, nullptr,
                           distance, opacity);
        };
        add(material);
        // Done once for each slot, not for each layer: the layer records below carry the same
        // word. The bone matrices must already be composed here.
        if (skinned && NeedsSkinning(state, m))
            SkinVertices(state, m, bones.GetData());
        for (int l = 0; l < material->m_layerMaterials.GetSize(); ++l)
            if (const eMaterial* layer = material->m_layerMaterials[l].Get())
                add(layer);
    }

    // A view with none of these bits, such as a pure shadow view, makes no lighting request.
    if (cullType & (kCullMain | kCullExtra | kCullLit))
    {
        const eMeshInstanceDataManager::tRef& lighting = GetInstanceLighting();
        const eMeshInstanceDataManager* manager = lighting.Get();
        const bool baked =
            dc.GetPreviewBakedLighting() || (manager && manager->GetSubObject(lighting.GetSubHandle(), 0));
        eLightEnvironment::RequestDiffuseEnv(position, baked, &draw.m_diffuseEnvironment);
    }
}
