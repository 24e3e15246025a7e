#pragma once
// The template of static models: the static mesh they place, and the
// collision-mask set and surface set that the mesh's surface indices select
// from.
#include "core/cHandle.h"
#include "engine/geom/eStaticGeomTemplate.h"

class eCollisionMaskSet;
class eMesh;
class eSurfacePropertySet;

class eStaticModelTemplate : public eStaticGeomTemplate
{
    C_REFLECTED_CLASS(eStaticModelTemplate, eStaticGeomTemplate)
public:
    explicit eStaticModelTemplate(cBase* owner = nullptr) : eStaticGeomTemplate(owner) {}
    ~eStaticModelTemplate() override = default;

    // Static models.
    const cType* GetInstanceType() const override;

    const cHandleT<eMesh>& GetMesh() const { return m_mesh; }
    void SetMesh(cHandleT<eMesh> mesh) { m_mesh = mesh; }
    const cHandleT<eCollisionMaskSet>& GetCollisionMaskSet() const { return m_collisionMaskSet; }
    void SetCollisionMaskSet(cHandleT<eCollisionMaskSet> set) { m_collisionMaskSet = set; }
    const cHandleT<eSurfacePropertySet>& GetSurfaceSet() const { return m_surfaceSet; }
    void SetSurfaceSet(cHandleT<eSurfacePropertySet> set) { m_surfaceSet = set; }

private:
    cHandleT<eMesh> m_mesh;
    cHandleT<eCollisionMaskSet> m_collisionMaskSet;
    cHandleT<eSurfacePropertySet> m_surfaceSet;
};
