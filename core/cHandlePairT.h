#pragma once
// The pair of an owner handle and a sub-handle that names an entry of the
// owner (enumeration values, states, strings of string tables and the like).
// Stored as the owner's stored handle, then the sub-handle as a u32.
//
// Which array of the owner the sub-handle indexes is the owner class's
// business: cSubHandleOwner<O, S> answers it. By default it asks the owner
// for GetNumSubObjects() and GetSubObject(int) and an entry for its own
// sub-handle value through GetSubHandleValue(); an owner with several entry
// arrays specialises it next to its class.
#include "core/cHandle.h"
#include "core/cReadBlock.h"
#include "core/cSubHandleT.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

template <class O, class S>
struct cSubHandleOwner
{
    using tEntry = typename S::tEntry;
    static int Count(const O& owner) { return owner.GetNumSubObjects(); }
    static tEntry* At(const O& owner, int i) { return owner.GetSubObject(i); }
    static uint32_t ValueOf(const tEntry& entry) { return entry.GetSubHandleValue(); }
};

template <class O, class S>
class cHandlePairT
{
public:
    using tEntry = typename S::tEntry;
    using tOwner = cSubHandleOwner<O, S>;

    cHandlePairT() = default;
    cHandlePairT(const O* owner, S sub) : m_owner(owner), m_sub(sub) {}

    void Empty()
    {
        m_owner.Empty();
        m_sub = S();
    }
    bool operator==(const cHandlePairT& other) const { return m_owner == other.m_owner && m_sub == other.m_sub; }
    bool operator!=(const cHandlePairT& other) const { return !(*this == other); }

    O* Get() const { return m_owner.Get(); }
    operator O*() const { return Get(); }
    const cHandleT<O>& GetOwnerHandle() const { return m_owner; }
    cHandleT<O>& GetOwnerHandle() { return m_owner; }
    S GetSubHandle() const { return m_sub; }
    void SetSubHandle(S sub) { m_sub = sub; }

    // The entry offset entries after the one the sub-handle names, when the
    // owner resolves and the named entry is still that entry; else null.
    tEntry* GetSubObject(int offset) const
    {
        const O* owner = Get();
        const uint32_t sub = m_sub;
        if (!owner || sub == 0 || offset < 0)
            return nullptr;
        const int i = m_sub.GetIndex();
        const int count = tOwner::Count(*owner);
        if (static_cast<int64_t>(i) + offset >= count)
            return nullptr;
        tEntry* named = tOwner::At(*owner, i);
        if (!named || tOwner::ValueOf(*named) != sub)
            return nullptr;
        return tOwner::At(*owner, i + offset);
    }
    bool IsValid(int offset) const { return GetSubObject(offset) != nullptr; }

    // The owner's display name (withOwner) or, without it, "" when the owner
    // resolves and "<none>" when not; then, when it resolves, "." (withOwner)
    // and the entry's name, "<any>"/"<none>" for sub-handle 0, "<%i>" with
    // the index for a valid entry that has no object (an indexed
    // enumeration's numbers), or "???". out holds at least 80 characters.
    void GetName(char* out, bool any, bool withOwner) const
    {
        const bool resolves = Get() != nullptr;
        if (withOwner)
            m_owner.GetName(out);
        else
            std::strcpy(out, resolves ? "" : "<none>");
        if (!resolves)
            return;
        if (withOwner)
            std::strcat(out, ".");
        if (static_cast<uint32_t>(m_sub) == 0)
        {
            std::strcat(out, any ? "<any>" : "<none>");
            return;
        }
        if (const tEntry* entry = GetSubObject(0))
        {
            char name[cHandle::kNameCapacity] = {};
            entry->GetName(name);
            name[cHandle::kNameCapacity - 1] = 0;
            std::strcat(out, name);
        }
        else if (NamesEntryWithoutObject())
        {
            char index[16];
            std::snprintf(index, sizeof index, "<%i>", m_sub.GetIndex());
            std::strcat(out, index);
        }
        else
        {
            std::strcat(out, "???");
        }
    }

    // Stored form: a stored handle (in the pool given), then the sub-handle.
    bool Read(cReadBlock& block, cMemPool* pool)
    {
        if (!m_owner.Read(block, pool))
            return false;
        uint32_t sub = 0;
        const bool ok = block.Read(sub);
        m_sub = S(sub);
        return ok;
    }

private:
    // Whether the sub-handle names a valid entry of an owner that can have
    // entries without objects (owners that answer IsValid).
    bool NamesEntryWithoutObject() const
    {
        if constexpr (requires(const O& owner, S sub) { owner.IsValid(sub, 0); })
        {
            const O* owner = Get();
            return owner && owner->IsValid(m_sub, 0);
        }
        else
        {
            return false;
        }
    }

    cHandleT<O> m_owner;
    S m_sub;
};

// Read<cHandlePairT<O, S>>: the owner handle is cleared and read in the pool
// that holds the pair, then the sub-handle.
template <class O, class S>
struct cBlockReader<cHandlePairT<O, S>>
{
    static bool Read(cReadBlock& block, cHandlePairT<O, S>& value)
    {
        value.GetOwnerHandle().Empty();
        return value.Read(block, cMemPool::GetPoolFromPtr(&value));
    }
};

// A stored pair takes at least a minimal stored handle and the sub-handle.
template <class O, class S>
struct cStoredSize<cHandlePairT<O, S>>
{
    static constexpr unsigned kMin = 8;
};
