#pragma once
// A material: what scene objects, sprites, fonts, effects and full-screen
// quads draw with. It names its template, which supplies the default render
// state, and may hold a render state of its own whose override mask marks
// the groups of settings it sets itself.
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/material/eMaterialRenderState.h"

class eMaterialTemplate;

class eMaterial : public cObject
{
    C_REFLECTED_CLASS(eMaterial, cObject)
public:
    explicit eMaterial(cBase* owner = nullptr) : cObject(owner), m_renderState(this) {}
    ~eMaterial() override;

    // The object part, the template and a copy of the own render state
    // (made in this material's pool and owned by it).
    void AssignCopy(const cBase* source) override;

    cHandleT<eMaterialTemplate> m_template;
    // Empty when the material sets nothing itself.
    cBasePtrT<eMaterialRenderState> m_renderState;
};
