#pragma once
// A static mesh placed in the world by its template. Its collision is the
// mesh's collision mesh shape, whose surfaces select masks and properties
// from the sets the template names. The model keeps, per node of that
// shape's tree, the union of the mask bits below the node, so queries drop
// whole subtrees by mask.
#include "core/cArray.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eStaticGeom.h"

#include <cstdint>

class eMeshShape;
class eStaticMesh;

class eStaticModel : public eStaticGeom
{
    C_REFLECTED_CLASS(eStaticModel, eStaticGeom)
public:
    explicit eStaticModel(cBase* owner = nullptr) : eStaticGeom(owner) {}
    ~eStaticModel() override = default;

    // The static mesh of the template; null without template or mesh.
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
    // Occluder 0 is the mesh's occlusion mesh: its bounds carried into the
    // world by the draw state's frame. No occluder gives the empty box.
    void GetOccluderVolume(int index, mBox* box) const override;
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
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

private:
    uint32_t CacheNodeMasks(const eMeshShape& shape, int node, int depth);

    cArray<uint32_t> m_meshShapeMasks;
    eMeshInstanceDataManager::tRef m_instanceLighting;
};
