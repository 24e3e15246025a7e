#pragma once
// The base of templates of dynamic geoms.
#include "engine/geom/eGeomTemplate.h"

class eDynamicGeomTemplate : public eGeomTemplate
{
    C_REFLECTED_CLASS(eDynamicGeomTemplate, eGeomTemplate)
public:
    explicit eDynamicGeomTemplate(cBase* owner = nullptr) : eGeomTemplate(owner) {}
    ~eDynamicGeomTemplate() override = default;
};
