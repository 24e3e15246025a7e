#pragma once
// The base of templates of dynamic geoms.
#include "engine/geom/eGeomTemplate.h"

class eDynamicGeomTemplate : public eGeomTemplate
{
    C_REFLECTED_CLASS(eDynamicGeomTemplate, eGeomTemplate)
public:
    static constexpr unsigned kOldestVersion = 2;
    static constexpr unsigned kNewestVersion = 3;

    explicit eDynamicGeomTemplate(cBase* owner = nullptr) : eGeomTemplate(owner) {}
    ~eDynamicGeomTemplate() override = default;

    // A block of version 2 or 3 holding the geom-template block; version 2
    // then stores one word that is not used. Any other version, a failing
    // geom-template block or a block too short for its word is skipped
    // whole and the read fails with the template as it was.
    bool Read(cFile& file, cMemPool* pool) override;
};
