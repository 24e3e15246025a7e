#pragma once
// The base of templates of static geoms.
#include "engine/geom/eGeomTemplate.h"

class eStaticGeomTemplate : public eGeomTemplate
{
    C_REFLECTED_CLASS(eStaticGeomTemplate, eGeomTemplate)
public:
    explicit eStaticGeomTemplate(cBase* owner = nullptr) : eGeomTemplate(owner) {}
    ~eStaticGeomTemplate() override = default;
};
