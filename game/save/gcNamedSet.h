#pragma once
// A named set: values with one slot per entry of a data-defined enumeration
// (the enumeration names the slots, the set holds their values). Sets are
// stored inside the file of the object that owns them; each kind of value
// derives its own class.
#include "core/cBase.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"

class gcNamedSet : public cBase
{
    C_REFLECTED_CLASS(gcNamedSet, cBase)
public:
    static constexpr uint32_t kVersion = 1;

    explicit gcNamedSet(cBase* owner = nullptr) : cBase(owner) {}

    // Sizes the values to the enumeration's entry count when it resolves and
    // its load did not fail; otherwise leaves the set as it is.
    void Reset(cMemPool* pool, bool flag) override;
    // Reports the set, then visits the enumeration.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Makes the value array n long (none for n <= 0), keeping the values
    // below both counts; the rest take the default. Unchanged when the pool
    // cannot supply the storage.
    virtual void SetSize(int n) = 0;
    virtual int GetSize() const = 0;

    const cHandleT<cEnumeration>& GetEnumeration() const { return m_enumeration; }
    void SetEnumeration(const cEnumeration* enumeration) { m_enumeration = cHandleT<cEnumeration>(enumeration); }

protected:
    // The named-set block (version 1 only): the enumeration, read in the
    // pool that holds the set. Another version is skipped and the read fails.
    bool ReadNamedPart(cFile& file);

    cHandleT<cEnumeration> m_enumeration;
};
