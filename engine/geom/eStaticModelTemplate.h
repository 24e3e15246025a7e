#pragma once
// The template of static models: the static mesh they place.
#include "core/cHandle.h"
#include "engine/geom/eStaticGeomTemplate.h"

class eMesh;

class eStaticModelTemplate : public eStaticGeomTemplate
{
    C_REFLECTED_CLASS(eStaticModelTemplate, eStaticGeomTemplate)
public:
    explicit eStaticModelTemplate(cBase* owner = nullptr) : eStaticGeomTemplate(owner) {}
    ~eStaticModelTemplate() override = default;

    const cHandleT<eMesh>& GetMesh() const { return m_mesh; }
    void SetMesh(cHandleT<eMesh> mesh) { m_mesh = mesh; }

private:
    cHandleT<eMesh> m_mesh;
};
