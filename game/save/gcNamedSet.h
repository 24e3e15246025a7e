#pragma once
// A named set: values with one slot per entry of a data-defined enumeration
// (the enumeration names the slots, the set holds their values). Sets are
// stored inside the file of the object that owns them; each kind of value
// derives its own class (floats, bools, string-table strings).
//
// Stored form, the same for every kind: the set's block (version 1) holding
// the named-set block (version 1: the enumeration), a u32 count and that
// many values. Read resizes the values to the stored count, reads them and
// then sizes the set to its enumeration (Reset): values past the entry
// count are dropped, missing ones take the default.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cReadBlock.h"

#include <cstdint>
#include <memory>
#include <new>

class gcNamedSet : public cBase
{
    C_REFLECTED_CLASS(gcNamedSet, cBase)
public:
    static constexpr uint32_t kVersion = 1;

    explicit gcNamedSet(cBase* owner = nullptr) : cBase(owner) {}

    // Sizes the values to the enumeration's entry count when it resolves and
    // its load did not fail; otherwise leaves the set as it is.
    void Reset(cMemPool* pool, bool flag) override;
    // The enumeration's name; "( Unnamed )" for an enumeration without one,
    // "<none>" without an enumeration, "[???]" for one that is gone.
    void GetName(char* out) const override;
    // Reports the set, then visits the enumeration.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Makes the value array n long (none for n <= 0), keeping the values
    // below both counts; the rest take the default. The same count keeps the
    // storage; unchanged when the pool cannot supply the storage.
    virtual void SetSize(int n) = 0;
    virtual int GetSize() const = 0;

    const cHandleT<cEnumeration>& GetEnumeration() const { return m_enumeration; }
    void SetEnumeration(const cEnumeration* enumeration) { m_enumeration = cHandleT<cEnumeration>(enumeration); }

protected:
    // The stored form into values. Each value takes at least minSize bytes
    // and is read by readValue(block, pool of the set, value). The block or
    // the named-set block of another version, a count the block cannot hold,
    // data that ends early, or storage the pool cannot supply: the set's
    // block is skipped, the set keeps its enumeration and its values, and
    // the read fails.
    template <class T, class ReadValue>
    bool ReadSet(cFile& file, cMemPool* pool, cArray<T>& values, unsigned minSize, ReadValue readValue);

    cHandleT<cEnumeration> m_enumeration;

private:
    // The named-set block into enumeration (a cleared handle read in the
    // pool that holds the set); another version is skipped and fails.
    bool ReadNamedPart(cFile& file, cHandleT<cEnumeration>& enumeration);
};

template <class T, class ReadValue>
bool gcNamedSet::ReadSet(cFile& file, cMemPool* pool, cArray<T>& values, unsigned minSize, ReadValue readValue)
{
    cReadBlock block(file, kVersion, true);
    cHandleT<cEnumeration> enumeration;
    uint32_t count = 0;
    bool ok = block.GetVersion() == kVersion && ReadNamedPart(file, enumeration) && block.Read(count) &&
              count <= cArrayStorage::kCountMask && block.CanHold(count, minSize);
    // The values go to a scratch copy first, so a read that fails half way
    // leaves the set as it was.
    std::unique_ptr<T[]> read;
    if (ok)
    {
        read.reset(new (std::nothrow) T[count]);
        ok = count == 0 || read != nullptr;
        cMemPool* home = cMemPool::GetPoolFromPtr(this);
        for (uint32_t i = 0; ok && i < count; ++i)
            ok = readValue(block, home, read[i]);
    }
    const int n = static_cast<int>(count);
    if (ok)
    {
        values.SetSize(n);
        ok = values.GetSize() == n;
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    for (int i = 0; i < n; ++i)
        values[i] = read[static_cast<size_t>(i)];
    m_enumeration = enumeration;
    Reset(pool, false);
    return true;
}
