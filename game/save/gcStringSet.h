#pragma once
// A named set of strings: one string-table string per entry of its
// enumeration (a table and one of its strings; none by default). The game
// settings define the string variables of profiles and save games with them.
#include "core/cArray.h"
#include "game/ref/gcString.h"
#include "game/save/gcNamedSet.h"

class gcStringSet : public gcNamedSet
{
    C_REFLECTED_CLASS(gcStringSet, gcNamedSet)
public:
    explicit gcStringSet(cBase* owner = nullptr) : gcNamedSet(owner) {}

    // The stored form (see gcNamedSet), each value a stored string-table
    // reference and the u32 id of the string (8 bytes at least).
    bool Read(cFile& file, cMemPool* pool) override;
    // The enumeration and the values of another string set.
    void AssignCopy(const cBase* source) override;
    // The set's visit, then the table of every value.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    void SetSize(int n) override { m_values.SetSize(n < 0 ? 0 : n, gcStringTableEntry()); }
    int GetSize() const override { return m_values.GetSize(); }

    const gcStringTableEntry& Get(int i) const { return m_values[i]; }
    void Set(int i, const gcStringTableEntry& value) { m_values[i] = value; }

private:
    cArray<gcStringTableEntry> m_values;
};
