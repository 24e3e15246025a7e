#pragma once
// The complete template of a placed light: the light kind it makes and the
// settings a light instance takes from it. So far the kind; the settings
// come with the light templates.
#include "core/cHandle.h"
#include "engine/geom/eDynamicGeomTemplate.h"

class eLightTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(eLightTemplate, eDynamicGeomTemplate)
public:
    explicit eLightTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    ~eLightTemplate() override = default;

    // The light kind template that makes the light geometry.
    const cHandleT<eGeomTemplate>& GetKindTemplate() const { return m_kindTemplate; }
    void SetKindTemplate(cHandleT<eGeomTemplate> kind) { m_kindTemplate = kind; }

private:
    cHandleT<eGeomTemplate> m_kindTemplate;
};
