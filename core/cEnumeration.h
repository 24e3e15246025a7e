#pragma once
// Data-defined enumerations: a stored object ("Enumerations", "enu") holding
// named entries. A value of an enumeration is the pair of the enumeration's
// handle and an entry's sub-handle (cEnumerationValue); (0, 0) is no value.
//
// Three kinds share the class: a plain enumeration, whose values are its
// entries; an indexed one, whose values are the numbers 0 to count - 1
// (sub-handle 0x10000 | i, no entry needed); and one with a base
// enumeration, which answers every query through its base while the values
// it hands out carry its own handle. The answering enumeration is the last
// one of the base chain; a chain that runs back on itself (or deeper than
// kMaxBaseDepth) answers for itself.
//
// Stored value rule: after reading a stored value whose enumeration has
// sequential ids, the sub-handle's magic is cleared, so values written with
// any magic match the entries' ids.
#include "core/cBaseArray.h"
#include "core/cEnumerationEntry.h"
#include "core/cHandle.h"
#include "core/cHandlePairT.h"
#include "core/cObject.h"
#include "core/cSubHandleT.h"

#include <cstdint>

class cEnumeration;
using cEnumerationValue = cHandlePairT<cEnumeration, cSubHandleT<cEnumerationEntry>>;

class cEnumeration : public cObject
{
    C_REFLECTED_CLASS(cEnumeration, cObject)
public:
    using tSubHandle = cSubHandleT<cEnumerationEntry>;

    static constexpr unsigned kVersion = 3;
    // Flag bits of the enumeration's own flags byte.
    static constexpr uint8_t kFlagReplicated = 0x1;    // derived from the entries by Reset
    static constexpr uint8_t kFlagIndexed = 0x2;
    static constexpr uint8_t kFlagSequentialIds = 0x4;
    // A 16-bit index names at most this many entries.
    static constexpr int kMaxEntries = 0x10000;
    static constexpr int kMaxBaseDepth = 32;
    // Room GetEntryName writes into.
    static constexpr int kEntryNameCapacity = 36;

    explicit cEnumeration(cBase* owner = nullptr);
    // Deletes the entries, then the cObject part.
    ~cEnumeration() override;

    // A block of versions 1 to 3: the cObject part, the entries as an owning
    // array of polymorphic objects, from version 2 the flags byte and the
    // indexed count, from version 3 the base enumeration as a stored handle;
    // then Reset. Another version, a failing cObject part or data that ends
    // early is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Without a base: recomputes the replicated flag from the entries.
    void Reset(cMemPool* pool, bool keep) override;
    // The name and 0x40 as every stored object, then copies of the entries
    // (made in the pool that holds the entry table), flags, indexed count
    // and base.
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const cEnumeration* GetAnsweringEnumeration() const;

    int GetSize() const;
    bool IsIndexed() const;
    bool HasReplicatedEntries() const;
    bool IsEntryReplicated(int i) const;
    int GetNumReplicatedEntries() const;
    // The value of index i (carrying this enumeration's handle); sub-handle
    // 0 when i names no entry.
    cEnumerationValue Get(int i) const;
    // The entry offset places after the one s names, when s still names an
    // entry of a plain enumeration; null otherwise (always for indexed).
    cEnumerationEntry* GetSubObject(tSubHandle s, int offset) const;
    bool IsValid(tSubHandle s, int offset) const;
    // The neighbouring value offset places after s; the empty value (no
    // enumeration, sub-handle 0) when s names no entry or the move leaves
    // the enumeration.
    cEnumerationValue GetSubObjectHandle(tSubHandle s, int offset) const;
    // The name of index i into buf (kEntryNameCapacity characters): the
    // number for indexed, "<none>" for an empty slot; buf is left as it was
    // for an index outside the entries.
    void GetEntryName(int i, char* buf) const;
    // Appends a new entry of type (made in this enumeration's pool) and
    // gives it the next index with magic 1 (sequential ids) or a random odd
    // magic. out receives the value. Null, with nothing changed, when it
    // cannot be made, type is not an entry type or the enumeration is full.
    cBase* CreateSubObject(const cType* type, cEnumerationValue* out);

    // The entries that values index (those of the answering enumeration;
    // none for indexed), for the pair template.
    int GetNumSubObjects() const;
    cEnumerationEntry* GetSubObject(int i) const;

    uint8_t GetEnumerationFlags() const { return m_enumFlags; }
    void SetEnumerationFlags(uint8_t flags) { m_enumFlags = flags; }
    int GetIndexedCount() const { return m_indexedCount; }
    void SetIndexedCount(int count) { m_indexedCount = count; }
    const cHandleT<cEnumeration>& GetBaseEnumeration() const { return m_baseEnumeration; }
    void SetBaseEnumeration(const cEnumeration* base) { m_baseEnumeration = cHandleT<cEnumeration>(base); }
    const cBaseArrayT<cEnumerationEntry>& GetEntries() const { return m_entries; }

    // After a stored value is read: clears the magic when the value's
    // enumeration resolves and has sequential ids.
    static void ApplyStoredValueRule(cEnumerationValue& value);

private:
    cEnumeration* Answering() { return const_cast<cEnumeration*>(GetAnsweringEnumeration()); }
    cEnumerationEntry* EntryAt(int i) const
    {
        return i >= 0 && i < m_entries.GetSize() ? m_entries[i] : nullptr;
    }
    // Index and magic check of a plain enumeration: s names slot index(s),
    // which holds an entry whose id is s, and slot index(s) + offset lies
    // in the table.
    bool Names(tSubHandle s, int offset) const;

    cBaseArrayT<cEnumerationEntry> m_entries{this};
    uint8_t m_enumFlags = 0;
    int32_t m_indexedCount = 0;
    cHandleT<cEnumeration> m_baseEnumeration;
};

// A stored enumeration value: the handle, the sub-handle, then the rule.
template <>
struct cBlockReader<cEnumerationValue>
{
    static bool Read(cReadBlock& block, cEnumerationValue& value)
    {
        value.GetOwnerHandle().Empty();
        const bool ok = value.Read(block, cMemPool::GetPoolFromPtr(&value));
        cEnumeration::ApplyStoredValueRule(value);
        return ok;
    }
};
