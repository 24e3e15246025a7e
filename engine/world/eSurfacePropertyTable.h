#pragma once
// A surface-property table: the numbered properties (entries) that
// collision geometry names, and the pair records that give pairs of them
// their own contact values, with a default pair for every other pair.
//
// Geometry names a property by a reference (eSurfacePropertyRef): the
// table's handle and the entry's id. An entry never moves between slots:
// its index is part of its id and of every reference to it, and pairs name
// entries by index. Pairs are kept sorted by (first index, second index),
// first <= second, so a contact finds its pair by binary search.
//
// The first table built is the program's pair table (s_pInstance): pair
// lookups for contacts always use it, whatever table the two properties
// come from.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cEnumeration.h"
#include "core/cHandlePairT.h"
#include "core/cObject.h"
#include "core/cSubHandleT.h"
#include "engine/world/eSurfaceProperty.h"
#include "engine/world/eSurfacePropertyPair.h"

class eSurfacePropertyTable;
using eSurfacePropertyRef = cHandlePairT<eSurfacePropertyTable, cSubHandleT<eSurfaceProperty>>;

class eSurfacePropertyTable : public cObject
{
    C_REFLECTED_CLASS(eSurfacePropertyTable, cObject)
public:
    using tSubHandle = cSubHandleT<eSurfaceProperty>;

    static constexpr unsigned kVersion = 3;

    // Becomes s_pInstance when there is none.
    explicit eSurfacePropertyTable(cBase* owner = nullptr);
    // Clears s_pInstance when it is this table; then the pairs, the default
    // pair and the entries go.
    ~eSurfacePropertyTable() override;

    // A block of version 3 only: the cObject part, the entries, the default
    // pair and the pairs; then Reset. Another version, a failing cObject
    // part or data that ends early is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Runs the fix-up (OnEntrySet).
    void Reset(cMemPool* pool, bool full) override;
    // The cObject part, then deep copies of the entries, the default pair
    // and the pairs.
    void AssignCopy(const cBase* source) override;
    // The cObject visit, then every filled entry, every pair and the default
    // pair.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The fix-up. Every filled entry without an id gets one (its index and a
    // random odd serial); every pair that names an empty slot is retired,
    // and when any was, the pairs are sorted again and the retired ones
    // removed. A table that holds no empty slot, no entry without an id and
    // no pair naming an empty slot is left as it is.
    void OnEntrySet();

    // The reference to entry i; its entry part is 0 when i names no entry.
    eSurfacePropertyRef Get(int i) const;
    // The entry offset slots after the one sub names, when sub names a slot
    // holding the entry with exactly that id; null otherwise (also for
    // offset < 0, sub 0 or a slot past the entries).
    eSurfaceProperty* GetSubObject(tSubHandle sub, int offset) const;
    // The reference to the entry GetSubObject finds; its entry part is 0
    // when there is none.
    eSurfacePropertyRef GetSubObjectHandle(tSubHandle sub, int offset) const;
    // The entries by index, for references (cHandlePairT).
    int GetNumSubObjects() const { return m_entries.GetSize(); }
    eSurfaceProperty* GetSubObject(int i) const { return i >= 0 && i < m_entries.GetSize() ? m_entries[i] : nullptr; }

    // The index of the pair of property indices a and b (in either order),
    // -1 when there is none.
    int FindPair(int a, int b) const;
    // The pair that governs a contact between the properties a and b, found
    // in s_pInstance by their indices; the default pair when a or b does not
    // resolve or they have no pair of their own; null without either (or
    // without s_pInstance, which also leaves the outputs alone). When outA
    // and outB are given they receive the values the contact reports: the
    // pair's own two, in the pair's order, when it is not retired and one of
    // them names an entry; otherwise the properties' own values (a's first),
    // empty for a property that does not resolve.
    static const eSurfacePropertyPair* GetPairProperties(const eSurfacePropertyRef& a, const eSurfacePropertyRef& b,
                                                         cEnumerationValue* outA, cEnumerationValue* outB);

    static eSurfacePropertyTable* s_pInstance;

    cBaseArrayT<eSurfaceProperty> m_entries{this}; // a slot may be empty
    cBasePtrT<eSurfacePropertyPair> m_defaultPair{this};
    cBaseArrayT<eSurfacePropertyPair> m_pairs{this};
};
