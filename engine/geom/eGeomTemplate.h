#pragma once
// The base of the stored descriptions from which geoms are made. A template
// names the geom class it makes (GetInstanceType); CreateAndResetInstance
// makes, reuses or deletes the geom of an owner's slot.
#include "core/cObject.h"

class eGeom;

class eGeomTemplate : public cObject
{
    C_REFLECTED_CLASS(eGeomTemplate, cObject)
public:
    static constexpr unsigned kVersion = 1;

    explicit eGeomTemplate(cBase* owner = nullptr) : cObject(owner) {}
    ~eGeomTemplate() override = default;

    // The geom-template block: version 1 holding the cObject block. Any
    // other version is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part.
    void AssignCopy(const cBase* source) override;

    // The reflected type of the geom class the template makes; null when it
    // makes none.
    virtual const cType* GetInstanceType() const { return nullptr; }

    // The geom of slot for template: a null template deletes the slot's geom
    // and clears the slot; a geom made from another template (or none) is
    // replaced by a new one of the template's instance type, created in the
    // pool with the owner and given the template directly; the slot's geom
    // is then reset with the pool.
    static void CreateAndResetInstance(cMemPool* pool, cBase* owner, const eGeomTemplate* geomTemplate,
                                       eGeom** slot);
};
