/*
 * Loads, copies and walks enumerations and answers queries about their values. A query first
 * follows the base chain to the answering enumeration, then splits on kFlagIndexed: an indexed one
 * works by arithmetic on the index and count, a plain one looks in its entry table. Names is the
 * check shared by the plain lookups that start from a sub-handle. Values handed out carry the
 * enumeration that was asked, not the one that answered. Reset must run again after entries
 * change, since the replicated flag is derived there.
 */
#include "core/cEnumeration.h"

#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cRandom.h"
#include "core/cReadBlock.h"

#include <cstdio>
#include <cstring>

C_REFLECTED_TYPE(cEnumeration, "Enumeration", 0xAB, &cEnumeration::New, "Enumerations", "enu", 5)

namespace
{
// Sits just above the 16-bit index, so that index 0 becomes 0x10000 and differs from sub-handle 0,
// which means no value.
constexpr uint32_t kIndexedMagic = 0x10000u;

// Base enumerations visited on this thread's current path (guards a base
// chain that runs back on itself in a visit without marks).
thread_local int t_visitDepth = 0;
} // namespace

cEnumeration::cEnumeration(cBase* owner) : cObject(owner) {}

cEnumeration::~cEnumeration() = default;

const cEnumeration* cEnumeration::GetAnsweringEnumeration() const
{
    const cEnumeration* at = this;
    // With <= the loop makes 33 rounds, so a chain of exactly 32 bases still ends properly: the
    // last base is reached in round 32 and found to have no base in round 33.
    for (int depth = 0; depth <= kMaxBaseDepth; ++depth)
    {
        const cEnumeration* base = at->m_baseEnumeration.Get();
        if (!base)
            return at;
        at = base;
    }
    return this;
}

bool cEnumeration::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsVersionKnown(kVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // Each step runs only if those before it succeeded. A version 1 block ends after the entries
    // and leaves flags, count and base as they were in the object.
    bool ok = m_entries.Read(block);
    if (ok && block.GetVersion() >= 2)
        ok = block.Read(m_enumFlags) && block.Read(m_indexedCount);
    if (ok && block.GetVersion() >= 3)
        ok = block.Read(m_baseEnumeration);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

void cEnumeration::Reset(cMemPool*, bool)
{
    // With a base that resolves, queries are answered further down the chain, so the flag is not
    // derived here.
    if (m_baseEnumeration.Get())
        return;
    // Cleared before the scan, or the flag would outlast the last replicated entry. The other flag
    // bits stay.
    m_enumFlags &= static_cast<uint8_t>(~kFlagReplicated);
    for (int i = 0; i < m_entries.GetSize(); ++i)
        if (const cEnumerationEntry* entry = m_entries[i]; entry && entry->IsReplicated())
            m_enumFlags |= kFlagReplicated;
}

void cEnumeration::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(cEnumeration::Type()))
        return;
    const cEnumeration* other = static_cast<const cEnumeration*>(source);
    cObject::operator=(*other);
    m_entries = other->m_entries;
    m_enumFlags = other->m_enumFlags;
    m_indexedCount = other->m_indexedCount;
    m_baseEnumeration = other->m_baseEnumeration;
}

void cEnumeration::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_entries.GetSize(); ++i)
        if (cEnumerationEntry* entry = m_entries[i])
            entry->VisitReferences(mark, this, callback, user, pass);
    cEnumeration* base = m_baseEnumeration.Get();
    if (!base)
        return;
    // A base already marked, or one too deep on the current path, is reported to the callback but
    // not entered; this ends the walk on a circular chain.
    if (base->WasReferenceVisited(mark) || t_visitDepth >= kMaxBaseDepth)
    {
        if (callback)
            callback(this, base, user);
        return;
    }
    // Raised only around the nested visit, so the counter measures the current path and not the
    // number of bases seen.
    ++t_visitDepth;
    base->VisitReferences(mark, this, callback, user, pass);
    --t_visitDepth;
}

int cEnumeration::GetSize() const
{
    const cEnumeration* a = GetAnsweringEnumeration();
    // Counts table slots, empty ones included, so an index below the size may still have no entry.
    return (a->m_enumFlags & kFlagIndexed) ? a->m_indexedCount : a->m_entries.GetSize();
}

bool cEnumeration::IsIndexed() const
{
    return (GetAnsweringEnumeration()->m_enumFlags & kFlagIndexed) != 0;
}

bool cEnumeration::HasReplicatedEntries() const
{
    return (GetAnsweringEnumeration()->m_enumFlags & kFlagReplicated) != 0;
}

bool cEnumeration::IsEntryReplicated(int i) const
{
    const cEnumeration* a = GetAnsweringEnumeration();
    // Indexed values have no entries to ask, so one flag speaks for them all and i is not looked
    // at.
    if (a->m_enumFlags & kFlagIndexed)
        return (a->m_enumFlags & kFlagReplicated) != 0;
    const cEnumerationEntry* entry = a->EntryAt(i);
    return entry && entry->IsReplicated();
}

int cEnumeration::GetNumReplicatedEntries() const
{
    const cEnumeration* a = GetAnsweringEnumeration();
    int count = 0;
    for (int i = 0; i < a->m_entries.GetSize(); ++i)
        if (const cEnumerationEntry* entry = a->m_entries[i]; entry && entry->IsReplicated())
            ++count;
    return count;
}

cEnumerationValue cEnumeration::Get(int i) const
{
    const cEnumeration* a = GetAnsweringEnumeration();
    uint32_t sub = 0;
    // Index 3 gives 0x10003. The index is not compared with the count here; IsValid does that.
    if (a->m_enumFlags & kFlagIndexed)
        sub = kIndexedMagic | (static_cast<uint32_t>(i) & 0xFFFFu);
    else if (const cEnumerationEntry* entry = a->EntryAt(i))
        sub = entry->GetId();
    return cEnumerationValue(this, tSubHandle(sub));
}

bool cEnumeration::Names(tSubHandle s, int offset) const
{
    const int index = s.GetIndex();
    // Summed in 64 bits, so a large offset cannot overflow before the range check.
    const int64_t n = static_cast<int64_t>(index) + offset;
    const int count = m_entries.GetSize();
    // Both slots must lie in the table. With 5 entries, index 6 and offset -3 give n = 3, which is
    // in range, yet slot 6 could not be read for the id check below. Slot n itself may be empty,
    // which callers handle.
    if (n < 0 || n >= count || index >= count)
        return false;
    const cEnumerationEntry* named = m_entries[index];
    return named && named->GetId() == s;
}

cEnumerationEntry* cEnumeration::GetSubObject(tSubHandle s, int offset) const
{
    const cEnumeration* a = GetAnsweringEnumeration();
    if (static_cast<uint32_t>(s) == 0 || (a->m_enumFlags & kFlagIndexed) || !a->Names(s, offset))
        return nullptr;
    return a->m_entries[s.GetIndex() + offset];
}

bool cEnumeration::IsValid(tSubHandle s, int offset) const
{
    const cEnumeration* a = GetAnsweringEnumeration();
    const int64_t n = static_cast<int64_t>(s.GetIndex()) + offset;
    if (static_cast<uint32_t>(s) == 0 || n < 0)
        return false;
    // The magic is not examined for indexed values. With a count of 4, index 3 and offset -1 pass,
    // while index 3 and offset 1 give 4 and fail.
    if (a->m_enumFlags & kFlagIndexed)
        return s.GetIndex() < a->m_indexedCount && n < a->m_indexedCount;
    return a->Names(s, offset) && a->m_entries[static_cast<int>(n)] != nullptr;
}

cEnumerationValue cEnumeration::GetSubObjectHandle(tSubHandle s, int offset) const
{
    const cEnumeration* a = GetAnsweringEnumeration();
    const int64_t n = static_cast<int64_t>(s.GetIndex()) + offset;
    uint32_t sub = 0;
    if (static_cast<uint32_t>(s) != 0 && n >= 0)
    {
        if (a->m_enumFlags & kFlagIndexed)
            sub = kIndexedMagic | (static_cast<uint32_t>(n) & 0xFFFFu);
        else if (a->Names(s, offset))
            if (const cEnumerationEntry* entry = a->m_entries[static_cast<int>(n)])
                sub = entry->GetId();
    }
    // No entry there: the empty value. The enumeration with sub-handle 0
    // would read as "any entry of it".
    if (sub == 0)
        return cEnumerationValue();
    return cEnumerationValue(this, tSubHandle(sub));
}

void cEnumeration::GetEntryName(int i, char* buf) const
{
    const cEnumeration* a = GetAnsweringEnumeration();
    if (a->m_enumFlags & kFlagIndexed)
    {
        std::snprintf(buf, kEntryNameCapacity, "%i", i);
        return;
    }
    if (i < 0 || i >= a->m_entries.GetSize())
        return;
    if (const cEnumerationEntry* entry = a->m_entries[i])
        entry->GetName(buf);
    else
        std::strcpy(buf, "<none>");
}

cBase* cEnumeration::CreateSubObject(const cType* type, cEnumerationValue* out)
{
    // The new entry goes into the answering enumeration: its table, its pool and its ownership.
    cEnumeration* a = Answering();
    if (!type || !type->IsDerivedFrom(cEnumerationEntry::Type()))
        return nullptr;
    const int index = a->m_entries.GetSize();
    if (index >= kMaxEntries)
        return nullptr;
    cBase* made = type->New(cMemPool::GetPoolFromPtr(a), a);
    if (!made)
        return nullptr;
    cEnumerationEntry* entry = static_cast<cEnumerationEntry*>(made);
    // The table did not take the entry, so it is deleted here.
    if (!a->m_entries.InsertAt(index, entry))
    {
        delete entry;
        return nullptr;
    }
    // Setting the lowest bit keeps the magic from being 0, so even entry 0 gets a nonzero id. For
    // index 2, a random 0x1234 becomes 0x1235 and the id 0x12350002; with sequential ids it is
    // 0x10002.
    const uint32_t magic = (a->m_enumFlags & kFlagSequentialIds) ? 1u : ((cIRand() & 0x7FFFu) | 1u);
    entry->SetId(tSubHandle(static_cast<uint32_t>(index) | (magic << 16)));
    if (out)
        *out = cEnumerationValue(this, entry->GetId());
    return entry;
}

int cEnumeration::GetNumSubObjects() const
{
    const cEnumeration* a = GetAnsweringEnumeration();
    return (a->m_enumFlags & kFlagIndexed) ? 0 : a->m_entries.GetSize();
}

cEnumerationEntry* cEnumeration::GetSubObject(int i) const
{
    return GetAnsweringEnumeration()->EntryAt(i);
}

void cEnumeration::ApplyStoredValueRule(cEnumerationValue& value)
{
    const cEnumeration* enumeration = value.Get();
    // The flags of the value's own enumeration decide, without following its base chain.
    if (!enumeration || !(enumeration->m_enumFlags & kFlagSequentialIds))
        return;
    tSubHandle sub = value.GetSubHandle();
    // No entry stays no entry (clearing the magic of 0 would name entry 0).
    if (static_cast<uint32_t>(sub) == 0)
        return;
    sub.ClearMagic();
    value.SetSubHandle(sub);
}

bool cReadBlock::Read(int n, cEnumerationValue* values)
{
    if (n <= 0)
        return true;
    // Checked at 8 bytes a value before the loop, so a count too large for the block fails with no
    // value touched.
    if (!CanHold(static_cast<uint64_t>(n), 8))
        return false;
    cMemPool* pool = cMemPool::GetPoolFromPtr(values);
    for (int i = 0; i < n; ++i)
    {
        // Emptied first, so that a read that stops early does not leave the previous enumeration
        // in the value.
        values[i].GetOwnerHandle().Empty();
        if (!values[i].Read(*this, pool))
            return false;
        cEnumeration::ApplyStoredValueRule(values[i]);
    }
    return true;
}
