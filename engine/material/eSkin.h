#pragma once
// A skin: a swappable look of a model, three lists of alternatives that a
// model chooses among by index ("Skins", "skn"): material sets,
// collision-mask sets and surface-property sets. It holds only references
// and decides nothing at run time.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/material/eMaterialSet.h"
#include "engine/world/eSurfacePropertySet.h"

class eSkin : public cObject
{
    C_REFLECTED_CLASS(eSkin, cObject)
public:
    static constexpr unsigned kNewestVersion = 2;

    explicit eSkin(cBase* owner = nullptr) : cObject(owner) {}
    ~eSkin() override;

    // Versions 1-2: the object part, then each list as a count and that many
    // references: material sets, collision-mask sets and, from version 2,
    // surface-property sets (a version-1 skin keeps its surface list). A
    // list is resized to its count, kept entries keeping their handles, only
    // once the block is known to hold that many references. Another version,
    // or a block too short for its fields, is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part and the three lists of handles.
    void AssignCopy(const cBase* source) override;
    // The object part, then every material set, collision-mask set and
    // surface-property set, in list order.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    cArray<cHandleT<eMaterialSet>> m_materialSets;
    cArray<cHandleT<eCollisionMaskSet>> m_collisionMaskSets;
    cArray<cHandleT<eSurfacePropertySet>> m_surfacePropertySets;
};
