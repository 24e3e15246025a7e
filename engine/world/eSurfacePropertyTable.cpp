/*
 * Keeps numbered surface properties together with the pair records that say how two of them behave
 * in contact, and answers lookups by reference or by index pair. Read loads the members in their
 * stored order and then runs the fix-up in OnEntrySet, which gives entries their ids and drops
 * pairs whose property is gone. FindPair depends on the pairs being sorted, and the static
 * GetPairProperties builds on it, using the one table held in s_pInstance.
 */
#include "engine/world/eSurfacePropertyTable.h"

#include "core/cRandom.h"
#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eSurfacePropertyTable, "Surface Property Table", 0x2B8, &eSurfacePropertyTable::New,
                 "SurfaceProperties", "spt", 3)

eSurfacePropertyTable* eSurfacePropertyTable::s_pInstance = nullptr;

namespace
{
// The pair order as one signed number: first index, then second index.
int64_t PairKey(int32_t first, int32_t second)
{
    // Flipping the sign bit of the second index makes its unsigned bits sort like the signed
    // value, so one 64-bit compare orders the whole pair: (1, 2) gives 0x0000000180000002, and (1,
    // -1) gives 0x000000017FFFFFFF, just below (1, 0).
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(first)) << 32 |
                                (static_cast<uint32_t>(second) ^ 0x80000000u));
}
int64_t PairKey(const eSurfacePropertyPair& pair)
{
    return PairKey(pair.m_firstIndex, pair.m_secondIndex);
}

// The pair order: ascending (first index, second index), signed; empty
// slots last.
bool PairBefore(const cBase* a, const cBase* b)
{
    // Two empty slots compare as equal, which keeps this a strict order that a sort can use.
    if (!a || !b)
        return a && !b;
    return PairKey(*static_cast<const eSurfacePropertyPair*>(a)) <
           PairKey(*static_cast<const eSurfacePropertyPair*>(b));
}

// An enumeration value that names an entry of its enumeration.
bool NamesEntry(const cEnumerationValue& value)
{
    const cEnumeration* e = value.Get();
    return e && static_cast<uint32_t>(value.GetSubHandle()) != 0 && e->GetSubObject(value.GetSubHandle(), 0);
}
} // namespace

eSurfacePropertyTable::eSurfacePropertyTable(cBase* owner) : cObject(owner)
{
    // When the holder is destroyed, tables that already exist do not take over; the next one
    // constructed does.
    if (!s_pInstance)
        s_pInstance = this;
}

eSurfacePropertyTable::~eSurfacePropertyTable()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

bool eSurfacePropertyTable::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !cObject::Read(file, pool) || !m_entries.Read(block) ||
        !m_defaultPair.Read(block) || !m_pairs.Read(block))
    {
        block.Skip();
        return false;
    }
    // With full false the cObject part that was just loaded is not reset; the fix-up still runs.
    Reset(pool, false);
    return true;
}

void eSurfacePropertyTable::Reset(cMemPool* pool, bool full)
{
    if (full)
        cObject::Reset(pool, full);
    OnEntrySet();
}

void eSurfacePropertyTable::OnEntrySet()
{
    const int numPairs = m_pairs.GetSize();
    // Empty pair slots go with the retired pairs, so every slot left holds
    // a pair.
    int removed = 0;
    for (int k = 0; k < numPairs; ++k)
        if (!m_pairs[k])
            ++removed;
    for (int i = 0; i < m_entries.GetSize(); ++i)
    {
        eSurfaceProperty* entry = m_entries[i];
        if (entry)
        {
            // The slot index takes the low 16 bits and the serial the bits above. Forcing the
            // serial odd keeps the id from being 0 even in slot 0. Slot 5 with random bits 0x1234
            // gets serial 0x1235 and id 0x12350005.
            if (entry->m_id == 0)
                entry->m_id = static_cast<uint32_t>(i) | (((cIRand() & 0x7FFFu) | 1u) << 16);
            continue;
        }
        for (int k = 0; k < numPairs; ++k)
        {
            eSurfacePropertyPair* pair = m_pairs[k];
            if (pair && (pair->m_firstIndex == i || pair->m_secondIndex == i))
            {
                // The count is right only if a retired pair no longer matches any slot index;
                // otherwise a later empty slot would count it again.
                pair->Retire();
                ++removed;
            }
        }
    }
    // No sort happens on this path, so pairs that were loaded must already be in order for
    // FindPair.
    if (removed == 0)
        return;
    // Sorting brings retired pairs and empty slots to the end, where the new size cuts them off:
    // 10 slots with 1 empty and 2 retired keep the first 7. This needs retired pairs to sort after
    // all live ones.
    m_pairs.Sort(PairBefore);
    m_pairs.SetSize(numPairs - removed);
}

void eSurfacePropertyTable::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eSurfacePropertyTable* other = static_cast<const eSurfacePropertyTable*>(source);
    cObject::operator=(*other);
    m_entries = other->m_entries;
    m_defaultPair = other->m_defaultPair;
    m_pairs = other->m_pairs;
}

void eSurfacePropertyTable::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                            unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_entries.GetSize(); ++i)
        if (eSurfaceProperty* entry = m_entries[i])
            entry->VisitReferences(mark, this, callback, user, pass);
    for (int k = 0; k < m_pairs.GetSize(); ++k)
        if (eSurfacePropertyPair* pair = m_pairs[k])
            pair->VisitReferences(mark, this, callback, user, pass);
    if (eSurfacePropertyPair* pair = m_defaultPair.Get())
        pair->VisitReferences(mark, this, callback, user, pass);
}

eSurfacePropertyRef eSurfacePropertyTable::Get(int i) const
{
    const eSurfaceProperty* entry = GetSubObject(i);
    return eSurfacePropertyRef(this, tSubHandle(entry ? entry->m_id : 0));
}

eSurfaceProperty* eSurfacePropertyTable::GetSubObject(tSubHandle sub, int offset) const
{
    const int index = sub.GetIndex();
    // The sum is made in 64 bits so that a large offset cannot overflow. As offset is not
    // negative, passing this test also keeps index itself below the size.
    if (offset < 0 || static_cast<uint32_t>(sub) == 0 || static_cast<int64_t>(index) + offset >= m_entries.GetSize())
        return nullptr;
    // The whole id is compared, serial included, so a reference to an entry since replaced by one
    // with another serial finds nothing.
    const eSurfaceProperty* named = m_entries[index];
    if (!named || named->m_id != static_cast<uint32_t>(sub))
        return nullptr;
    return m_entries[index + offset];
}

eSurfacePropertyRef eSurfacePropertyTable::GetSubObjectHandle(tSubHandle sub, int offset) const
{
    const eSurfaceProperty* entry = GetSubObject(sub, offset);
    return eSurfacePropertyRef(this, tSubHandle(entry ? entry->m_id : 0));
}

int eSurfacePropertyTable::FindPair(int a, int b) const
{
    // Pairs are stored with the smaller index first, so the query is put in the same order.
    if (b < a)
    {
        const int t = a;
        a = b;
        b = t;
    }
    const int count = m_pairs.GetSize();
    if (count == 0)
        return -1;
    // A binary search over the sorted pairs without branches on the keys
    // (contacts ask for pairs in no order a branch predictor could learn):
    // it ends on the last pair not above the key.
    const int64_t key = PairKey(a, b);
    cBase* const* pairs = m_pairs.GetData();
    int lo = 0;
    // If the key is present it lies in the n slots from lo, and lo + n never passes count. With 5
    // pairs, n goes 5, 3, 2, 1, which takes three probes.
    for (int n = count; n > 1;)
    {
        const int half = n >> 1;
        const cBase* probe = pairs[lo + half];
        if (!probe)
            return -1; // only before the fix-up has run
        lo = PairKey(*static_cast<const eSurfacePropertyPair*>(probe)) <= key ? lo + half : lo;
        n -= half;
    }
    const cBase* found = pairs[lo];
    // When every pair is above the key, lo is still 0, so the pair found has to be compared for
    // equality.
    return found && PairKey(*static_cast<const eSurfacePropertyPair*>(found)) == key ? lo : -1;
}

const eSurfacePropertyPair* eSurfacePropertyTable::GetPairProperties(const eSurfacePropertyRef& a,
                                                                     const eSurfacePropertyRef& b,
                                                                     cEnumerationValue* outA, cEnumerationValue* outB)
{
    const eSurfacePropertyTable* table = s_pInstance;
    if (!table)
        return nullptr;
    const eSurfaceProperty* propertyA = a.GetSubObject(0);
    const eSurfaceProperty* propertyB = b.GetSubObject(0);
    const eSurfacePropertyPair* pair = nullptr;
    if (propertyA && propertyB)
    {
        const int k = table->FindPair(a.GetSubHandle().GetIndex(), b.GetSubHandle().GetIndex());
        if (k >= 0)
            pair = table->m_pairs[k];
    }
    if (!pair)
        pair = table->m_defaultPair.Get();
    // Without both outputs neither is written, but the pair is still returned.
    if (!outA || !outB)
        return pair;
    // One named value is enough for both of the pair's values to be used. They follow the stored
    // order: for a with index 7 and b with index 3, outA gets the value belonging to 3.
    if (pair && !pair->IsRetired() && (NamesEntry(pair->m_firstValue) || NamesEntry(pair->m_secondValue)))
    {
        *outA = pair->m_firstValue;
        *outB = pair->m_secondValue;
    }
    else
    {
        *outA = propertyA ? propertyA->m_enumeration : cEnumerationValue();
        *outB = propertyB ? propertyB->m_enumeration : cEnumerationValue();
    }
    return pair;
}
