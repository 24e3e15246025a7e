#pragma once
// A surface set: surface-property references by slot. Collision shapes hold
// a slot number; the set that applies (a model's skin picks it) turns the
// slot into a property.
#include "core/cArray.h"
#include "core/cObject.h"
#include "engine/world/eSurfacePropertyTable.h"

class eSurfacePropertySet : public cObject
{
    C_REFLECTED_CLASS(eSurfacePropertySet, cObject)
public:
    static constexpr unsigned kVersion = 1;

    explicit eSurfacePropertySet(cBase* owner = nullptr) : cObject(owner) {}
    ~eSurfacePropertySet() override = default;

    // A block of version 1 only: the cObject part, then a count and that
    // many references, kept as stored. Another version, a failing cObject
    // part or data that ends early is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part and the references.
    void AssignCopy(const cBase* source) override;
    // The cObject visit, then every referenced table that is live.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    int GetSize() const { return m_properties.GetSize(); }
    // The reference of a slot; empty for a slot that is negative or past the
    // references. Its GetSubObject(0) is the property (null when it does not
    // resolve).
    eSurfacePropertyRef Get(int slot) const
    {
        return slot >= 0 && slot < m_properties.GetSize() ? m_properties[slot] : eSurfacePropertyRef();
    }

    cArray<eSurfacePropertyRef> m_properties;
};
