#pragma once
// The base of templates of static geoms.
#include "engine/geom/eGeomTemplate.h"

class eStaticGeomTemplate : public eGeomTemplate
{
    C_REFLECTED_CLASS(eStaticGeomTemplate, eGeomTemplate)
public:
    explicit eStaticGeomTemplate(cBase* owner = nullptr) : eGeomTemplate(owner) {}
    ~eStaticGeomTemplate() override = default;

    // A block of version 1 holding the geom-template block; any other
    // version of either fails the read.
    bool Read(cFile& file, cMemPool* pool) override;
};
