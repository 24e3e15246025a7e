#pragma once
// An ordered list of materials that a model draws with in place of its own,
// index for index; skins choose between material sets.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/material/eMaterial.h"

#include <cstdint>

class eMaterialSet : public cObject
{
    C_REFLECTED_CLASS(eMaterialSet, cObject)
public:
    explicit eMaterialSet(cBase* owner = nullptr) : cObject(owner) {}
    ~eMaterialSet() override;

    // Version 1 only: the object part, a count and that many material
    // handles. Another version, or a block too short for its fields, is
    // skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The cull flags of every material that resolves, ORed; 0 for none.
    uint16_t GetCullFlags() const;

    cArray<cHandleT<eMaterial>> m_materials;
};
