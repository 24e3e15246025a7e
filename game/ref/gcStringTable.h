#pragma once
// A table of localized strings ("StringTables", "stb"). Every table carries
// the localized mark, so its file lies in the current text language's
// folder: each language has its own file of a table under the same GUID, and
// the entries keep their sub-handles across languages.
//
// Scripts name an entry by gcStringTableEntry (table handle, sub-handle); a
// sub-handle finds its entry only while the slot it names holds the entry
// that carries exactly that sub-handle.
//
// Stored form: a block of version 1 or 2: the cObject part, the entries as
// an owning array (count, then each element's type id and block); version 2
// then the table flag (one byte; 1 in version 1).
#include "core/cBaseArray.h"
#include "core/cObject.h"
#include "game/ref/gcString.h"

#include <cstdint>

class gcStringTable : public cObject
{
    C_REFLECTED_CLASS(gcStringTable, cObject)
public:
    // Empty, table flag 1, localized.
    explicit gcStringTable(cBase* owner = nullptr);

    // Another block version, a rejected cObject part or data that ends early
    // is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, deep copies of the entries and the table flag.
    void AssignCopy(const cBase* source) override;
    // The cObject visit, then every entry.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Sets the text of slot i (which must lie within the table; the table
    // never grows, and another slot changes nothing). An empty text deletes
    // the entry; an empty slot gets a new entry whose sub-handle is i with
    // an odd serial from cIRand; a filled slot keeps its sub-handle.
    void Set(int i, const char16_t* text);
    // (this table, sub-handle of the entry offset slots after the one sub
    // names), when sub names its entry and that slot holds one; else
    // (this table, 0).
    gcStringTableEntry GetSubObjectHandle(cSubHandleT<gcString> sub, int offset) const;

    // Resizes the table to n slots: new slots are empty, entries beyond n
    // are deleted.
    void SetSize(int n) { m_entries.SetSize(n); }

    // The entries by slot, for references.
    int GetNumSubObjects() const { return m_entries.GetSize(); }
    gcString* GetSubObject(int i) const { return i >= 0 && i < m_entries.GetSize() ? m_entries[i] : nullptr; }

    uint8_t GetTableFlag() const { return m_tableFlag; }
    void SetTableFlag(uint8_t flag) { m_tableFlag = flag; }

private:
    cBaseArrayT<gcString> m_entries{this}; // a slot may be empty
    uint8_t m_tableFlag = 1;
};
