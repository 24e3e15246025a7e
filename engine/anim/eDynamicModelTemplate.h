#pragma once
// The template of dynamic models: the skeletal mesh they draw and the
// templates of their IK controllers.
#include "core/cBaseArray.h"
#include "core/cHandle.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/geom/eDynamicGeomTemplate.h"

class eMesh;

class eDynamicModelTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(eDynamicModelTemplate, eDynamicGeomTemplate)
public:
    explicit eDynamicModelTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    ~eDynamicModelTemplate() override = default;

    const cHandleT<eMesh>& GetMesh() const { return m_mesh; }
    void SetMesh(cHandleT<eMesh> mesh) { m_mesh = mesh; }

    // Entry i configures the IK controller of the mesh's IK control i
    // (owned).
    const cBaseArrayT<eDynamicModelIkTemplate>& GetIkTemplates() const { return m_ikTemplates; }
    cBaseArrayT<eDynamicModelIkTemplate>& GetIkTemplates() { return m_ikTemplates; }

    // The most impulse one contact of the models' bodies takes in a step
    // (negative: no limit).
    float m_maxContactImpulse = -1.0f;

private:
    cHandleT<eMesh> m_mesh;
    cBaseArrayT<eDynamicModelIkTemplate> m_ikTemplates{this};
};
