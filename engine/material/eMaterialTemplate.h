#pragma once
// The shared definition of a family of materials. It owns the default
// render state of its materials: complete, and never missing once the
// template is made in a pool.
#include "core/cBasePtr.h"
#include "core/cObject.h"
#include "engine/material/eMaterialRenderState.h"

class eMaterialTemplate : public cObject
{
    C_REFLECTED_CLASS(eMaterialTemplate, cObject)
public:
    // Creates the default render state in the template's own pool, owned by
    // the template.
    explicit eMaterialTemplate(cBase* owner = nullptr);
    ~eMaterialTemplate() override;

    // The object part, a copy of the render state (made in this template's
    // pool and owned by it) and the engine-time flag.
    void AssignCopy(const cBase* source) override;

    cBasePtrT<eMaterialRenderState> m_renderState;
    // The material time runs on the engine clock instead of the game clock.
    bool m_bEngineTime = false;
};
