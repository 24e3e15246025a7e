#pragma once
// The template of static models: the static mesh they place, the material
// set whose entries the mesh's visibility-tree items name, and the
// collision-mask set and surface set that the mesh's surface indices select
// from.
#include "core/cHandle.h"
#include "engine/geom/eStaticGeomTemplate.h"

class eCollisionMaskSet;
class eMaterialSet;
class eMesh;
class eSurfacePropertySet;

class eStaticModelTemplate : public eStaticGeomTemplate
{
    C_REFLECTED_CLASS(eStaticModelTemplate, eStaticGeomTemplate)
public:
    static constexpr unsigned kOldestVersion = 6;
    static constexpr unsigned kNewestVersion = 11;

    explicit eStaticModelTemplate(cBase* owner = nullptr) : eStaticGeomTemplate(owner) {}
    ~eStaticModelTemplate() override = default;

    // The template block (versions 6 to 11) around the static-geom-template
    // block: the mesh, material-set and mask-set handles, the surface set
    // (version 9 on), the words older versions store and nobody uses (a
    // version-6 count of them checked against the bytes left) and the flag
    // (version 8 on); then Reset. Another version or a block that ends early
    // is skipped and fails, leaving the template as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The stored-object part, the four handles and the flag.
    void AssignCopy(const cBase* source) override;
    // The stored-object part, then the four referenced objects.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Static models.
    const cType* GetInstanceType() const override;

    const cHandleT<eMesh>& GetMesh() const { return m_mesh; }
    void SetMesh(cHandleT<eMesh> mesh) { m_mesh = mesh; }
    const cHandleT<eMaterialSet>& GetMaterialSet() const { return m_materialSet; }
    void SetMaterialSet(cHandleT<eMaterialSet> set) { m_materialSet = set; }
    const cHandleT<eCollisionMaskSet>& GetCollisionMaskSet() const { return m_collisionMaskSet; }
    void SetCollisionMaskSet(cHandleT<eCollisionMaskSet> set) { m_collisionMaskSet = set; }
    const cHandleT<eSurfacePropertySet>& GetSurfaceSet() const { return m_surfaceSet; }
    void SetSurfaceSet(cHandleT<eSurfacePropertySet> set) { m_surfaceSet = set; }
    // The template's flag keeps decals off its models: the decal system
    // projects nothing onto them.
    bool GetFlag() const { return m_bFlag; }
    bool IsNoDecals() const { return m_bFlag; }
    void SetFlag(bool flag) { m_bFlag = flag; }

    // The handles resolved to their classes: null when empty, stale or
    // naming an object of another class. Only a static mesh is drawn and
    // culled.
    const eMesh* ResolveMesh() const;
    const eMaterialSet* ResolveMaterialSet() const;

private:
    cHandleT<eMesh> m_mesh;
    cHandleT<eMaterialSet> m_materialSet;
    cHandleT<eCollisionMaskSet> m_collisionMaskSet;
    cHandleT<eSurfacePropertySet> m_surfaceSet;
    bool m_bFlag = false;
};
