/*
 * Implements a placed static mesh: it loads its placement, derives bounds, mask cache and stamps
 * from the template's mesh, stays registered in the collision and occluder trees, and answers
 * collision and culling queries. Reset must run once the template resolves and again after its
 * mesh changes, because the later steps rely on what it sizes. Flag and frame changes reach the
 * static collision tree at once, while the occluder tree is only touched in CopyUpdateToDrawState
 * and the destructor. In a cull, the frustum is moved into model space, WalkTree narrows clip and
 * occlusion state from parent to child, and AddItems turns the surviving items into draw records.
 * The stamps shared by those steps are written from const methods, so two culls must not run on
 * one model at the same time.
 */
#include "engine/geom/eStaticModel.h"

#include "core/cReadBlock.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eMeshShape.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/material/eMaterialSet.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eOcclusionMesh.h"
#include "engine/render/eRendererConfig.h"
#include "engine/world/eCollisionGeomAABBObject.h"
#include "engine/world/eOcclusionAABBObject.h"
#include "engine/world/eSurfacePropertySet.h"
#include "engine/world/eWorld.h"
#include "math/mCollideInfo.h"
#include "math/mFrustum.h"
#include "math/mRay.h"

#include <algorithm>
#include <cmath>

C_REFLECTED_TYPE(eStaticModel, "Static Model", 0x1D, &eStaticModel::New, nullptr, nullptr, 0)

namespace
{
// The static collision-geometry tree of the running physics, or null.
eCollisionGeomAABBTree* StaticCollisionTree()
{
    // Physics or its broadphase may be absent, so callers have to test the result before using it.
    ePhysics* physics = ePhysics::Get();
    eBroadphase* broadphase = physics ? physics->GetBroadphase() : nullptr;
    return broadphase ? &broadphase->GetStaticCollisionGeomTree() : nullptr;
}

// A clip mask of 0x7F means no plane is left to test and 0 means outside; 0x40 alone is the
// starting mask with every plane still to test.
constexpr unsigned kClipAllInside = 0x7F;
constexpr unsigned kClipVisible = 0x40;
// Occlusion states as the walk uses them: 0 is hidden and dropped, 1 is tested again at each level
// below, 2 needs no further test.
constexpr unsigned kFullyVisible = 2;
constexpr unsigned kPartlyVisible = 1;

// Scales about the model's origin, so an off-centre box also moves: x from -1 to 3 with a factor
// of 2 becomes -2 to 6. Factors must not be negative, or min would end up above max.
void ScaleBox(mBox& box, const mVec3& s)
{
    box.min.x *= s.x;
    box.min.y *= s.y;
    box.min.z *= s.z;
    box.max.x *= s.x;
    box.max.y *= s.y;
    box.max.z *= s.z;
}
} // namespace

eStaticModel::~eStaticModel()
{
    // The geom's own destructor reaches only the base's operations, so what
    // the model entered it leaves here, while the model is still whole.
    const eRendererConfig* config = eRendererConfig::Get();
    // Each system is looked up afresh and passed over when it is null, so the model can be
    // destroyed without physics, a renderer configuration or a world.
    if (eDecalSystem* decals = config ? config->GetDecalSystem() : nullptr)
        decals->Invalidate(this);
    // Removal is requested without looking at the active flag or the has-occluder flag, so it does
    // not depend on those flags matching the trees.
    if (eCollisionGeomAABBTree* tree = StaticCollisionTree())
        tree->RemoveObject(eCollisionGeomAABBObject(this), true);
    if (m_pWorld)
        m_pWorld->GetOcclusionTree().RemoveObject(eOcclusionAABBObject(this, 0), true);
    if (ePhysics* physics = ePhysics::Get())
        physics->InvalidateCacheEntries(this);
}

// The type is checked before the cast, so a template of another kind counts as no template at all.
const eStaticModelTemplate* eStaticModel::GetModelTemplate() const
{
    const eGeomTemplate* t = GetTemplate();
    return t && t->IsA(eStaticModelTemplate::Type()) ? static_cast<const eStaticModelTemplate*>(t) : nullptr;
}

// A mesh of another type gives null here, although Reset still takes its bounding sphere and
// collision shape through the plain mesh pointer.
const eStaticMesh* eStaticModel::GetStaticMesh() const
{
    const eStaticModelTemplate* t = GetModelTemplate();
    const eMesh* mesh = t ? t->ResolveMesh() : nullptr;
    return mesh && mesh->IsA(eStaticMesh::Type()) ? static_cast<const eStaticMesh*>(mesh) : nullptr;
}

bool eStaticModel::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    float placement[12] = {};
    // The conditions run left to right: an unsupported version stops before the base block is
    // read, and the twelve floats are read only after the base block succeeded.
    if (version < kOldestVersion || version > kNewestVersion || !eStaticGeom::Read(file, pool) ||
        !block.Read(12, placement))
    {
        block.Skip();
        return false;
    }
    mOCS frame;
    frame.position.Set(placement[0], placement[1], placement[2]);
    frame.basis.right.Set(placement[3], placement[4], placement[5]);
    frame.basis.forward.Set(placement[6], placement[7], placement[8]);
    frame.basis.up.Set(placement[9], placement[10], placement[11]);
    // An unchanged frame is not applied again, which spares the update work that follows a move.
    if (!(frame == m_localToWorld))
        ApplyLocalToWorld(frame);
    if (version == 3)
    {
        // The nested block is opened only to get past it. Its validity is taken before the skip,
        // and a failure here returns false with the new placement already applied.
        cReadBlock nested(file, 2, true);
        const bool whole = nested.IsValid();
        nested.Skip();
        if (!whole)
        {
            block.Skip();
            return false;
        }
    }
    return true;
}

void eStaticModel::Reset(cMemPool* pool, bool deep)
{
    if (deep)
        cBase::Reset(pool, deep);
    const eStaticModelTemplate* t = GetModelTemplate();
    const eMesh* mesh = t ? t->ResolveMesh() : nullptr;
    const eStaticMesh* staticMesh = GetStaticMesh();
    // Without a material set the cull flags keep their previous value; the other derived values
    // below are overwritten in every case.
    if (const eMaterialSet* materials = t ? t->ResolveMaterialSet() : nullptr)
        SetCullFlags(materials->GetCullFlags());
    if (mesh)
        SetVisVolume(mesh->GetBoundingSphere());
    else
        SetVisVolume(mVec3::Zero(), -1.0f);
    // Kept as a flag so that the frame hand-over can decide about the occluder tree without
    // resolving template and mesh.
    m_bHasOccluder = staticMesh && staticMesh->GetOcclusionMesh();

    mBox box;
    // Starting empty lets the radius step below tell a missing shape, or one with no extent, from
    // a real box.
    box.SetEmpty();
    m_meshShapeMasks.RemoveAll();
    if (const eMeshShape* shape = mesh ? mesh->GetCollisionMeshShape() : nullptr)
    {
        shape->GetAABB(&box, mOCS::Identity());
        // The old masks are already cleared, so a model without a shape ends with an empty cache,
        // which GetMeshShapeCollisionMask answers with every bit.
        CacheMeshShapeCollisionMasks(0);
    }
    float radius = -1.0f;
    if (!box.IsEmpty())
    {
        // The radius is measured from the model's origin, not from the box centre, so the farthest
        // corner decides. A box from (-1, -2, -2) to (1, 2, 2) has a largest squared distance of 1
        // + 4 + 4 = 9 and gives radius 3.
        mVec3 corners[8];
        box.GetCorners(corners);
        float largest = 0.0f;
        for (const mVec3& c : corners)
        {
            const float d = c.x * c.x + c.y * c.y + c.z * c.z;
            if (d > largest)
                largest = d;
        }
        radius = std::sqrt(largest);
    }
    SetCollisionVolume(radius);

    // Fresh stamps are zero and a stamp equal to the cull id means already added, so a pass needs
    // a nonzero id to add anything from them.
    m_nodeStamps.RemoveAll();
    m_itemStamps.RemoveAll();
    if (staticMesh)
    {
        const eStaticMeshVisTree& tree = staticMesh->GetVisTree();
        m_nodeStamps.SetSize(1);
        // The size is read back before element 0 is touched. If the array did not grow, StampsFit
        // later fails and the walk adds nothing.
        if (m_nodeStamps.GetSize() == 1)
            m_nodeStamps[0].SetSize(tree.m_nodes.GetSize(), 0u);
        m_itemStamps.SetSize(tree.m_itemBoxes.GetSize(), 0u);
    }
}

void eStaticModel::AssignCopy(const cBase* source)
{
    // A null source, the model itself or an object of another type leaves this model as it was.
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto& other = *static_cast<const eStaticModel*>(source);
    eGeom::operator=(other);
    m_instanceLighting = other.m_instanceLighting;
    // Mask cache and stamps are taken over rather than rebuilt, so they keep the sizes of the mesh
    // the source was last reset with.
    m_meshShapeMasks = other.m_meshShapeMasks;
    m_bHasOccluder = other.m_bHasOccluder;
    m_nodeStamps = other.m_nodeStamps;
    m_itemStamps = other.m_itemStamps;
}

void eStaticModel::SetGeomFlagsOnOff(unsigned on, unsigned off)
{
    const unsigned old = GetGeomFlags();
    eStaticGeom::SetGeomFlagsOnOff(on, off);
    // Only a real change of the active bit goes on to the tree: switching on a flag that is
    // already on gives an exclusive-or of 0 and returns, so the entry is not added twice.
    if (!((old ^ GetGeomFlags()) & kFlagActive))
        return;
    eCollisionGeomAABBTree* tree = StaticCollisionTree();
    if (!tree)
        return;
    // Either change marks a tree being walked as changed.
    if (IsActive())
        tree->AddObject(eCollisionGeomAABBObject(this), true);
    else
        tree->RemoveObject(eCollisionGeomAABBObject(this), true);
}

void eStaticModel::UpdateLocalToWorld()
{
    // The base goes first so that the collision entry is re-filed with the new frame.
    eStaticGeom::UpdateLocalToWorld();
    if (eCollisionGeomAABBTree* tree = StaticCollisionTree())
        tree->UpdateObject(eCollisionGeomAABBObject(this));
}

void eStaticModel::CopyUpdateToDrawState()
{
    // Both this state and the world pointer have to be taken before the base copy, which
    // overwrites them.
    const bool wasActive = m_drawState.IsDrawable();
    // The copy forgets the world of a model that leaves it.
    eWorld* world = m_pWorld;
    eStaticGeom::CopyUpdateToDrawState();
    // This comes before the world test because the collision tree belongs to physics and not to
    // the world.
    if (eCollisionGeomAABBTree* tree = StaticCollisionTree())
        tree->UpdateObject(eCollisionGeomAABBObject(this));
    if (!world)
        return;
    eOcclusionAABBTree& occluders = world->GetOcclusionTree();
    const eOcclusionAABBObject entry(this, 0);
    // A model that left its world has a null world pointer after the copy, so it counts as
    // inactive here and its entry is removed from the tree of the world saved above.
    const bool active = m_drawState.IsDrawable() && m_pWorld == world;
    if (active && !wasActive)
    {
        if (m_bHasOccluder)
            occluders.AddObject(entry, true);
    }
    else if (!active)
    {
        // Reached whenever the model is inactive now, including when it was inactive before, so
        // the removal is requested again at each such hand-over.
        occluders.RemoveObject(entry, true);
    }
    else
    {
        occluders.UpdateObject(entry);
    }
}

void eStaticModel::OnRemovedFromWorld()
{
    if (ePhysics* physics = ePhysics::Get())
        physics->InvalidateCacheEntries(this);
}

void eStaticModel::GetOccluderVolume(int index, mBox* box) const
{
    const eStaticMesh* mesh = GetStaticMesh();
    const eOcclusionMesh* occluder = mesh ? mesh->GetOcclusionMesh() : nullptr;
    // Only index 0 can be the mesh's own occluder; any other index, or a mesh without one, is left
    // to the base.
    if (index != 0 || !occluder)
    {
        eStaticGeom::GetOccluderVolume(index, box);
        return;
    }
    mBox local;
    local.Set(occluder->m_boundsMin, occluder->m_boundsMax);
    // The draw state's frame is used instead of the update frame, so the box agrees with what is
    // drawn and changes only at the hand-over.
    box->Xform(local, GetGeomDrawState().m_localToWorld);
}

const eMeshShape* eStaticModel::GetCollisionMeshShape() const
{
    // Asks the resolved mesh whatever its type, so collision does not require a static mesh.
    const eStaticModelTemplate* t = GetModelTemplate();
    const eMesh* mesh = t ? t->ResolveMesh() : nullptr;
    return mesh ? mesh->GetCollisionMeshShape() : nullptr;
}

cHandleT<eCollisionMask> eStaticModel::GetCollisionMask(int surface) const
{
    const eStaticModelTemplate* t = GetModelTemplate();
    // The handle is read as a plain object first, so that its type can be checked before the cast
    // to a mask set.
    const cObject* set = t ? t->GetCollisionMaskSet().cHandle::Get() : nullptr;
    if (!set || !set->IsA(eCollisionMaskSet::Type()))
        return cHandleT<eCollisionMask>();
    return static_cast<const eCollisionMaskSet*>(set)->Get(surface);
}

eSurfacePropertyRef eStaticModel::GetSurfaceProperty(int surface) const
{
    const eStaticModelTemplate* t = GetModelTemplate();
    const cObject* set = t ? t->GetSurfaceSet().cHandle::Get() : nullptr;
    if (!set || !set->IsA(eSurfacePropertySet::Type()))
        return eSurfacePropertyRef();
    return static_cast<const eSurfacePropertySet*>(set)->Get(surface);
}

bool eStaticModel::CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const
{
    // Without a shape the hit is left untouched and the result is false; with one, hit must not be
    // null because its fields are written directly.
    return info.shape && info.shape->CastRay(ray, info, &hit->point, &hit->normal, &hit->distance);
}

void eStaticModel::CacheMeshShapeCollisionMasks(int node)
{
    const eMeshShape* shape = GetCollisionMeshShape();
    // Without a shape, or with a node out of range, the existing cache is kept unchanged.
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
    // Works from the leaves up: a node's bits are stored only after all its children have returned
    // theirs, so each entry is the union of the whole subtree.
    const eMeshShapeNode& n = shape.m_nodes[node];
    uint32_t bits = 0;
    if (n.IsLeaf())
    {
        // A leaf's index names its first tri-list and the run goes on until a list marked as last.
        // With lists 4 to 6 and mask bits 0x1, 0x4 and 0x1, the leaf caches 0x5. The bounds test
        // ends a run that has no such mark.
        for (int i = static_cast<int>(n.GetIndex()); i >= 0 && i < shape.m_triLists.GetSize(); ++i)
        {
            const eMeshShapeTriList& list = shape.m_triLists[i];
            // A surface whose mask does not resolve contributes no bits, so a leaf with only such
            // surfaces caches 0.
            if (const eCollisionMask* mask = eCollisionMask::Resolve(GetCollisionMask(list.surface)))
                bits |= mask->GetBits();
            if (list.IsLastOfLeaf())
                break;
        }
    }
    else
    {
        // The children lie next to each other, starting at the node's index.
        const int first = static_cast<int>(n.GetIndex());
        for (int c = 0; c < n.GetChildCount(); ++c)
        {
            const int child = first + c;
            // A child that is out of range or too deep sets every bit in this node, and through
            // the union in all its ancestors, so that no query drops a branch whose contents are
            // unknown.
            if (child < shape.m_nodes.GetSize() && depth < eMeshShape::kWalkStack)
                bits |= CacheNodeMasks(shape, child, depth + 1);
            else
                bits = 0xFFFFFFFFu;
        }
    }
    m_meshShapeMasks[node] = bits;
    return bits;
}

// --- Culling -------------------------------------------------------------------

// What one model's walk keeps between the nodes it adds. Most models a view
// tests add nothing, so the distance of the records and the material set
// wait for the first visible item. The material of the last item resolved,
// with its cull flags, serves the next item of the same index (the items of
// a mesh mostly share one material, and nothing in the walk changes a
// material or its handle).
struct eStaticModel::eItemRun
{
    // Camera and volume are held by reference, so a run must not outlive the call that made it.
    const eCamera& camera;
    const mSphere& volume; // the world visibility sphere of the draw state
    const eStaticModelTemplate* modelTemplate = nullptr;
    const eMaterialSet* materials = nullptr;
    float distance = 0.0f;
    bool hasDistance = false;
    bool hasMaterials = false;
    // An entry's material index lies between 0 and 0x7FFF, so -1 matches none and the first item
    // always resolves its material.
    int materialIndex = -1;
    const eMaterial* material = nullptr;
    uint32_t cullFlags = 0;

    // For Cull: distance and materials are fetched on first use, and the template must not be null
    // because Materials reads through it.
    eItemRun(const eCamera& c, const mSphere& v, const eStaticModelTemplate* t)
        : camera(c), volume(v), modelTemplate(t)
    {
    }
    // For callers that already have both values. The template stays null, which is harmless
    // because hasMaterials keeps Materials from reaching it.
    eItemRun(const eCamera& c, const mSphere& v, const eMaterialSet* set, float d)
        : camera(c), volume(v), materials(set), distance(d), hasDistance(true), hasMaterials(true)
    {
    }

    float Distance()
    {
        if (!hasDistance)
        {
            distance = camera.GetFOVDistanceTo(volume.GetCenter());
            hasDistance = true;
        }
        return distance;
    }
    const eMaterialSet* Materials()
    {
        // A separate flag is needed because null is a possible answer; testing the pointer would
        // resolve a missing set again for each new material index.
        if (!hasMaterials)
        {
            materials = modelTemplate->ResolveMaterialSet();
            hasMaterials = true;
        }
        return materials;
    }
};

void eStaticModel::Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport&,
                        const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const
{
    const eStaticModelTemplate* t = GetModelTemplate();
    const eMesh* resolved = t ? t->ResolveMesh() : nullptr;
    if (!resolved || !resolved->IsA(eStaticMesh::Type()))
        return;
    const auto* mesh = static_cast<const eStaticMesh*>(resolved);
    if (mesh->GetNumMaterialGroups() == 0)
        return;
    // Counted before any box is tested, so the statistic covers models that reached culling,
    // including those that turn out to be out of view.
    ++eVideo::s_nStaticModels;
    const eGeomDrawState& ds = m_drawState;
    const bool centred = (ds.m_nGeomFlags & kFlagViewerCentred) != 0;
    const mBasis& rows = ds.m_localToWorld.basis;
    // A viewer-centred model keeps its own rotation but takes the camera's position as its origin,
    // so it never gets nearer or farther.
    const mVec3& origin = centred ? camera.GetCameraToWorld().position : ds.m_localToWorld.position;
    // The planes into model space, once for the whole walk.
    mFrustum local;
    for (int i = 0; i < mFrustum::kPlaneCount; ++i)
    {
        const mPlane& p = frustum.planes[i];
        // A point on the plane satisfies normal · point = offset, so moving into model space turns
        // the normal into the basis rows and subtracts normal · origin. With normal (1, 0, 0),
        // offset 10, no rotation and the model at x = 4, the local offset is 6, and local x = 6 is
        // world x = 10. Scale is not part of this; WalkTree applies it to the boxes.
        local.planes[i].Set(mVec3(p.NormalDot(rows.right), p.NormalDot(rows.forward), p.NormalDot(rows.up)),
                            p.offset - p.NormalDot(origin));
    }
    eItemRun run(camera, ds.GetWorldVisVolume(), t);
    // The caller's clip mask and occlusion state were found for the stored placement and say
    // nothing about a model moved to the camera, so both are replaced.
    if (centred)
        WalkTree(dc, camera, cullId, local, kClipVisible, kFullyVisible, mesh->GetVisTree(), run);
    else
        WalkTree(dc, camera, cullId, local, clipFlags, occlusion, mesh->GetVisTree(), run);
}

namespace
{
// Whether the tree's boxes match its nodes and items.
bool BoxesFit(const eStaticMeshVisTree& tree)
{
    // The walk uses node and item indices directly on the box arrays, so the counts must match
    // before any box is read.
    return tree.m_nodeBoxes.GetSize() == tree.m_nodes.GetSize() && tree.m_itemBoxes.GetSize() == tree.m_items.GetSize();
}
} // namespace

bool eStaticModel::StampsFit(const eStaticMeshVisTree& tree) const
{
    // The outer size is tested first because element 0 exists only then. Only counts are compared,
    // which is what indexing the stamps requires.
    return m_nodeStamps.GetSize() == 1 && m_nodeStamps[0].GetSize() == tree.m_nodes.GetSize() &&
           m_itemStamps.GetSize() == tree.m_items.GetSize() && BoxesFit(tree);
}

void eStaticModel::CullTree(eDrawContext& dc, const eCamera& camera, unsigned cullId, const mFrustum& frustum,
                            unsigned clipFlags, unsigned occlusion, float distance) const
{
    const eStaticModelTemplate* t = GetModelTemplate();
    const eStaticMesh* mesh = GetStaticMesh();
    if (!mesh)
        return;
    // The template needs no test of its own: GetStaticMesh returns a mesh only when there is a
    // template.
    eItemRun run(camera, m_drawState.GetWorldVisVolume(), t->ResolveMaterialSet(), distance);
    WalkTree(dc, camera, cullId, frustum, clipFlags, occlusion, mesh->GetVisTree(), run);
}

void eStaticModel::WalkTree(eDrawContext& dc, const eCamera& camera, unsigned cullId, const mFrustum& frustum,
                            unsigned clipFlags, unsigned occlusion, const eStaticMeshVisTree& tree,
                            eItemRun& run) const
{
    // The model's stamps are checked once a node is seen: a model out of
    // view is left at its first box.
    if (tree.m_nodes.GetSize() == 0 || !BoxesFit(tree))
        return;
    // The check runs at most once with success; nodeStamps stays null until then, so each path
    // that reads it has to pass the check first.
    bool stampsChecked = false;
    uint32_t* nodeStamps = nullptr;
    const auto checkStamps = [&] {
        if (!StampsFit(tree))
            return false;
        nodeStamps = m_nodeStamps[0].GetData();
        return stampsChecked = true;
    };
    const eGeomDrawState& ds = m_drawState;
    const mVec3 s((ds.m_nGeomFlags & kFlagScaleX) ? ds.m_fScale : 1.0f,
                  (ds.m_nGeomFlags & kFlagScaleY) ? ds.m_fScale : 1.0f,
                  (ds.m_nGeomFlags & kFlagScaleZ) ? ds.m_fScale : 1.0f);
    // At exactly 1 every axis factor is 1 too, so node boxes can skip the multiplication whichever
    // scale flags are set.
    const bool scaleNodes = ds.m_fScale != 1.0f;
    const eStaticMeshVisNode* nodes = tree.m_nodes.GetData();
    const mBox* nodeBoxes = tree.m_nodeBoxes.GetData();
    const int numNodes = tree.m_nodes.GetSize();

    // The pending nodes with the clip planes and occlusion state they
    // inherit, one array a field: an entry pushed is often popped at once,
    // and is read back by the same fields it was written by.
    int32_t stackNodes[kWalkStack];
    uint32_t stackClips[kWalkStack];
    uint32_t stackOcclusions[kWalkStack];
    // Each level leaves at most one sibling waiting. After a node at level k pushes two children
    // there are at most k + 1 entries, so a tree of 255 levels peaks at 255 of the 256.
    int top = 0;
    const auto push = [&](int32_t node, uint32_t clip, uint32_t occ) {
        stackNodes[top] = node;
        stackClips[top] = clip;
        stackOcclusions[top] = occ;
        ++top;
    };
    push(0, clipFlags, occlusion);
    while (top > 0)
    {
        --top;
        const int32_t at = stackNodes[top];
        unsigned clip = stackClips[top];
        unsigned occ = stackOcclusions[top];
        // The box is needed only while planes or occlusion are still tested.
        if (clip != kClipAllInside || occ == kPartlyVisible)
        {
            // Scaling works on a copy because the tree belongs to the mesh, not to this model.
            mBox box = nodeBoxes[at];
            if (scaleNodes)
                ScaleBox(box, s);
            // The mask that comes back is handed to the children, so the tests narrow on the way
            // down; 0 drops the node with everything below it.
            if (clip != kClipAllInside)
                clip = frustum.Clip(box, clip);
            if (!clip)
                continue;
            if (!stampsChecked && !checkStamps())
                return;
            if (occ == kPartlyVisible)
            {
                // The result replaces the inherited state: 0 drops the branch, 1 keeps testing the
                // children and 2 ends occlusion tests for the whole subtree.
                occ = static_cast<unsigned>(dc.IsOccluded(camera, ds.m_localToWorld, box));
                if (occ == 0)
                    continue;
            }
        }
        // Catches a walk that starts with nothing left to test, where the block above, with its
        // own check, is skipped.
        if (!stampsChecked && !checkStamps())
            return;
        if (clip == kClipAllInside && occ != kPartlyVisible)
        {
            // Nothing below is tested and every node inherits this clip mask
            // and state: the subtree is walked here, in the same order and on
            // the same stack, by node index alone.
            const int base = top;
            // Entries below base are outer nodes still waiting and are not touched. The clip and
            // occlusion slots above base are left stale, which does no harm because the inner loop
            // empties down to base before the outer loop pops again.
            stackNodes[top++] = at;
            while (top > base)
            {
                const int32_t inside = stackNodes[--top];
                const eStaticMeshVisNode& node = nodes[inside];
                if (node.m_nNumItems != 0 && nodeStamps[inside] != cullId)
                {
                    AddItems<false>(dc, camera, cullId, frustum, clip, occ, inside, tree, s, false, run);
                    // Stamped after its items are added, so another visit with the same cull id
                    // passes over the node; nodes without items are not stamped.
                    nodeStamps[inside] = cullId;
                }
                // The child index is compared with the node count because the walk itself does not
                // call IsValid; a bad index is ignored instead of read.
                if (node.HasFirstChild() && node.GetFirstChild() < numNodes && top < kWalkStack)
                    stackNodes[top++] = node.GetFirstChild();
                if (node.HasSecondChild() && node.GetSecondChild() < numNodes && top < kWalkStack)
                    stackNodes[top++] = node.GetSecondChild();
            }
            continue;
        }
        // The item count first: it is at hand, the stamps are the model's.
        const eStaticMeshVisNode& node = nodes[at];
        // An already stamped node adds nothing, but its children are still pushed and judged by
        // their own stamps.
        if (node.m_nNumItems != 0 && nodeStamps[at] != cullId)
        {
            AddItems<true>(dc, camera, cullId, frustum, clip, occ, at, tree, s, false, run);
            nodeStamps[at] = cullId;
        }
        // The second child goes on last, so it is walked first. A checked
        // tree never fills the stack; one built by hand stops growing it.
        if (node.HasFirstChild() && node.GetFirstChild() < numNodes && top < kWalkStack)
            push(node.GetFirstChild(), clip, occ);
        if (node.HasSecondChild() && node.GetSecondChild() < numNodes && top < kWalkStack)
            push(node.GetSecondChild(), clip, occ);
    }
}

void eStaticModel::AddDrawInfos(eDrawContext& dc, const eCamera& camera, unsigned cullId, const mFrustum& frustum,
                                unsigned clipFlags, unsigned occlusion, int node, const eStaticMeshVisTree* tree,
                                const eMaterialSet* materials, float distance, const mVec3& scale,
                                bool admitAll) const
{
    // The node's stamp is neither read nor set here, so the caller has to keep track of visited
    // nodes; item stamps still prevent duplicate records. Frustum and scale must be in the same
    // model space as the boxes.
    if (!tree || node < 0 || node >= tree->m_nodes.GetSize() || !StampsFit(*tree))
        return;
    eItemRun run(camera, m_drawState.GetWorldVisVolume(), materials, distance);
    // Picks the variant with box tests under the same condition WalkTree uses, so a fully visible
    // node does not copy and scale item boxes for nothing.
    if (clipFlags != kClipAllInside || occlusion == kPartlyVisible)
        AddItems<true>(dc, camera, cullId, frustum, clipFlags, occlusion, node, *tree, scale, admitAll, run);
    else
        AddItems<false>(dc, camera, cullId, frustum, clipFlags, occlusion, node, *tree, scale, admitAll, run);
}

template <bool kTestBoxes>
[[gnu::always_inline]] inline void eStaticModel::AddItems(eDrawContext& dc, const eCamera& camera, unsigned cullId, const mFrustum& frustum,
                            unsigned clipFlags, unsigned occlusion, int node, const eStaticMeshVisTree& tree,
                            const mVec3& scale, bool admitAll, eItemRun& run) const
{
    const eStaticMeshVisNode& n = tree.m_nodes[node];
    const int numItems = tree.m_items.GetSize();
    const uint16_t* entries = tree.m_items.GetData();
    const mBox* itemBoxes = tree.m_itemBoxes.GetData();
    uint32_t* itemStamps = m_itemStamps.GetData();
    // A checked tree has at most eStaticMeshVisTree::kMaxNodes nodes: the
    // index fits its 15 bits.
    const uint32_t nodeKey = (static_cast<uint32_t>(node) & 0x7FFFu) << 16;
    // The sum of the two 16-bit values is formed as int and cannot wrap; the minimum keeps a node
    // that claims too many items inside the array.
    const int end = std::min(n.m_nFirstItem + n.m_nNumItems, numItems);
    for (int i = n.m_nFirstItem; i < end; ++i)
    {
        if (itemStamps[i] == cullId)
            continue;
        const uint16_t entry = entries[i];
        // Items refused here stay unstamped, so a later call in the same pass that admits all can
        // still add them.
        if (!admitAll && !(entry & eStaticMeshVisTree::kItemDrawn))
            continue;
        if constexpr (kTestBoxes)
        {
            mBox box = itemBoxes[i];
            ScaleBox(box, scale);
            // Each item starts from the node's mask, and the result only decides whether it is
            // kept; it is not carried to the next item.
            if (clipFlags != kClipAllInside && !frustum.Clip(box, clipFlags))
                continue;
            if (occlusion == kPartlyVisible && dc.IsOccluded(camera, m_drawState.m_localToWorld, box) == 0)
                continue;
        }
        // Stamped before the material is known, so an item without a material is not tried again
        // in this pass.
        itemStamps[i] = cullId;
        const int index = entry & eStaticMeshVisTree::kItemMaterialMask;
        if (index != run.materialIndex)
        {
            const eMaterialSet* materials = run.Materials();
            run.materialIndex = index;
            // An index outside the set gives null, and that answer is remembered as well, so
            // following items with the same index do not look it up again.
            run.material = materials && index < materials->m_materials.GetSize() ? materials->m_materials[index].Get()
                                                                                  : nullptr;
            run.cullFlags = run.material ? run.material->GetCullFlags() : 0;
        }
        const eMaterial* material = run.material;
        if (!material)
            continue;
        const uint32_t key = nodeKey | static_cast<uint32_t>(i - n.m_nFirstItem);
        // Measured to the centre of the model's sphere, so all records of the model share one
        // distance.
        const float distance = run.Distance();
        dc.AddInfo(material, 0, 1, run.cullFlags, 0, this, key, nullptr, distance, 1.0f);
        const cArray<cHandleT<eMaterial>>& layers = material->m_layerMaterials;
        // An unresolved layer is skipped without renumbering the rest: with the second of three
        // further layers empty, the records carry layers 1 and 3. Each record uses the cull flags
        // of its own layer's material.
        for (int layer = 0; layer < layers.GetSize(); ++layer)
            if (const eMaterial* further = layers[layer].Get())
                dc.AddInfo(further, 0, 1, further->GetCullFlags(), static_cast<uint16_t>(layer + 1), this, key,
                           nullptr, distance, 1.0f);
    }
}
