#pragma once
// The group of loaded geom templates (of every kind); each template is
// stored in a file of its own under "GeomTemplates".
#include "core/cGroup.h"
#include "engine/geom/eGeomTemplate.h"

class eGeomTemplateGroup : public cGroupT<eGeomTemplate>
{
    C_REFLECTED_CLASS(eGeomTemplateGroup, cGroupT<eGeomTemplate>)
public:
    explicit eGeomTemplateGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
