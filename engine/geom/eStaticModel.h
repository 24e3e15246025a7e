#pragma once
// A static mesh placed in the world by its template. Its collision is the
// mesh's collision mesh shape, whose surfaces select masks and properties
// from the sets the template names. The model keeps, per node of that
// shape's tree, the union of the mask bits below the node, so queries drop
// whole subtrees by mask.
//
// An active model is an entry of the physics broadphase's tree of static
// collision geometry (entered and left as the active flag changes) and,
// when its mesh has an occluder, of its world's occluder tree (entered and
// left at the frame hand-over). It is culled through its mesh's visibility
// tree: one draw record per visible drawn item and material layer, each
// item and node stamped with the cull id so that one pass adds it once.
#include "core/cArray.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eStaticGeom.h"

#include <cstdint>

class eMaterialSet;
class eMeshShape;
class eStaticMesh;
class eStaticMeshVisTree;
class eStaticModelTemplate;
struct mVec3;

class eStaticModel : public eStaticGeom
{
    C_REFLECTED_CLASS(eStaticModel, eStaticGeom)
public:
    static constexpr unsigned kOldestVersion = 3;
    static constexpr unsigned kNewestVersion = 4;
    // Entries of the culling walk's fixed stack.
    static constexpr int kWalkStack = 256;

    explicit eStaticModel(cBase* owner = nullptr) : eStaticGeom(owner) {}
    // Leaves the static collision tree and its world's occluder tree, and
    // physics drops what it cached of the model, before the geom leaves the
    // world.
    ~eStaticModel() override;

    // The model block (versions 3 and 4): the static-geom block, then the
    // placement (position, then the three basis rows), applied when it
    // differs from the current frame; version 3 then holds one nested block
    // that is passed over. Another version, a failing static-geom block or
    // a block that ends early is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Takes from the template's mesh and material set: the cull flags, the
    // visibility sphere (radius -1 without a mesh), the has-occluder flag,
    // the mask cache (filled from node 0), the collision radius (-1 without
    // a collision shape) and zeroed node and item stamps sized to the
    // mesh's visibility tree.
    void Reset(cMemPool* pool, bool deep) override;
    // The placement and appearance of another static model, its lighting
    // record, mask cache, has-occluder flag and stamps.
    void AssignCopy(const cBase* source) override;

    // The active flag on enters the static collision tree, off leaves it.
    void SetGeomFlagsOnOff(unsigned on, unsigned off) override;
    // A new frame moves the collision entry at once when its box changed.
    void UpdateLocalToWorld() override;
    // After the copy: an occluder that has just become active enters the
    // world's occluder tree, one that has just become inactive (or left the
    // world) leaves it, one that stays is moved when its box changed. The
    // collision entry's box follows the drawn sphere, so it is re-filed too.
    void CopyUpdateToDrawState() override;
    // Physics drops the contact data it cached of the model.
    void OnRemovedFromWorld() override;

    // The static mesh of the template; null without template or mesh, or
    // when the mesh is not a static mesh.
    const eStaticMesh* GetStaticMesh() const;
    // The collision mesh shape of the template's mesh; null without
    // template, mesh or collision.
    const eMeshShape* GetCollisionMeshShape() const;

    // The handles at a surface index of the template's mask set and
    // surface set; empty without template or set, or out of range.
    cHandleT<eCollisionMask> GetCollisionMask(int surface) const override;
    eSurfacePropertyRef GetSurfaceProperty(int surface) const override;
    bool CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const override;
    bool CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const override
    {
        return CastShapeSphere(info, ray, radius, hit);
    }
    bool GetSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres, const mCollideInfo* moves,
                          eContactCollector* collector) const override
    {
        return GetShapeSweptContacts(info, count, spheres, moves, collector);
    }

    // The mask bits of the tri-lists below a node of the collision shape's
    // tree (a leaf: its tri-lists; an inner node: its children), filled
    // from the node given, which is the root in practice. Nothing is cached
    // without a collision shape.
    void CacheMeshShapeCollisionMasks(int node);
    // The cached bits of a node; every bit when the cache does not cover the
    // node, so an unfilled cache drops nothing.
    uint32_t GetMeshShapeCollisionMask(int node) const
    {
        return node >= 0 && node < m_meshShapeMasks.GetSize() ? m_meshShapeMasks[node] : 0xFFFFFFFFu;
    }
    int GetNumCachedMasks() const { return m_meshShapeMasks.GetSize(); }
    // Occluder 0 is the mesh's occlusion mesh: its bounds carried into the
    // world by the draw state's frame. No occluder gives the empty box.
    void GetOccluderVolume(int index, mBox* box) const override;
    bool HasOccluder() const { return m_bHasOccluder; }

    // Culls the model for one pass (cull id, world frustum, clip mask and
    // occlusion state of the caller): nothing without a template or a static
    // mesh with material groups; else the model is counted in the frame's
    // statistic, the frustum is carried into the model's space once and the
    // tree is walked. A viewer-centred model is placed at the camera and
    // walked with every plane tested and no occlusion tests.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;
    // The walk of the visibility tree with a frustum in model space: node
    // boxes (scaled when the scale is not exactly 1) are clipped and
    // occlusion-tested while partly visible, their masks and states passed
    // down; a node not yet stamped with the cull id adds its items. Nothing
    // when the stamps do not fit the mesh's tree (a mesh read again since
    // the last Reset).
    void CullTree(eDrawContext& dc, const eCamera& camera, unsigned cullId, const mFrustum& frustum,
                  unsigned clipFlags, unsigned occlusion, float distance) const;
    // The items of one node: each not yet stamped, drawn (or admitted all),
    // inside the frustum and not hidden is stamped and adds one record per
    // material layer whose material resolves: layer 0 for the material,
    // position + 1 for each further one. The key is node << 16 | the item's
    // position in the node.
    void AddDrawInfos(eDrawContext& dc, const eCamera& camera, unsigned cullId, const mFrustum& frustum,
                      unsigned clipFlags, unsigned occlusion, int node, const eStaticMeshVisTree* tree,
                      const eMaterialSet* materials, float distance, const mVec3& scale, bool admitAll) const;
    // Draws one record (console half): its key (the tie-break word) names a
    // triangle group in bits 16-30 and a list offset in bits 0-15; bit 31
    // draws nothing. Colours are the mesh's own (baked with the mesh), the
    // instance's baked colours, or a constant grey. A key or lighting record
    // that does not fit the mesh's draw data draws nothing or falls back to
    // the grey.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;

    // The record of the region's lighting object that holds this model's
    // own baked colours (meshes baked per instance); empty otherwise.
    const eMeshInstanceDataManager::tRef& GetInstanceLighting() const { return m_instanceLighting; }
    void SetInstanceLighting(const eMeshInstanceDataManager::tRef& ref) { m_instanceLighting = ref; }

    // The cull id of the last pass that added each visibility-tree node's
    // items (one array when the model has a static mesh) and each item.
    const cArray<cArray<uint32_t>>& GetNodeStamps() const { return m_nodeStamps; }
    const cArray<uint32_t>& GetItemStamps() const { return m_itemStamps; }

private:
    uint32_t CacheNodeMasks(const eMeshShape& shape, int node, int depth);
    const eStaticModelTemplate* GetModelTemplate() const;
    // Whether the stamps were sized for this tree.
    bool StampsFit(const eStaticMeshVisTree& tree) const;
    struct eItemRun;
    // CullTree's walk of a resolved tree; the run carries the distance, the
    // material set and the last material resolved from node to node.
    void WalkTree(eDrawContext& dc, const eCamera& camera, unsigned cullId, const mFrustum& frustum,
                  unsigned clipFlags, unsigned occlusion, const eStaticMeshVisTree& tree, eItemRun& run) const;
    // AddDrawInfos for a node and tree that the caller has checked; item
    // boxes are tested only when planes or occlusion are still tested, as
    // the caller tells.
    template <bool kTestBoxes>
    void AddItems(eDrawContext& dc, const eCamera& camera, unsigned cullId, const mFrustum& frustum,
                  unsigned clipFlags, unsigned occlusion, int node, const eStaticMeshVisTree& tree,
                  const mVec3& scale, bool admitAll, eItemRun& run) const;

    eMeshInstanceDataManager::tRef m_instanceLighting;
    cArray<uint32_t> m_meshShapeMasks;
    bool m_bHasOccluder = false;
    // Written by culls (one pass at a time), read by nothing else.
    mutable cArray<cArray<uint32_t>> m_nodeStamps;
    mutable cArray<uint32_t> m_itemStamps;
};
