#pragma once
// The template of dynamic models: the skeletal mesh they draw.
#include "core/cHandle.h"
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

    // The most impulse one contact of the models' bodies takes in a step
    // (negative: no limit).
    float m_maxContactImpulse = -1.0f;

private:
    cHandleT<eMesh> m_mesh;
};
