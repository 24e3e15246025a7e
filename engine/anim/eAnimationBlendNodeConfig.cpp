/*
 * Loads a configuration's entries and resolves sub-handles against them. Read fills the entries,
 * stores the flags and then lets Reset derive the replicated bit again. Get hands out pairs that
 * IsValid can later check against the value stored in the entry.
 */
#include "engine/anim/eAnimationBlendNodeConfig.h"

#include "core/cReadBlock.h"
#include "engine/anim/eReadNamedBlock.h"

C_REFLECTED_TYPE(eAnimationBlendNodeConfig, "Animation Blend Node Config", 0xDF9DCBA6,
                 &eAnimationBlendNodeConfig::New, "AnimationBlendNodeConfigs", "abn", 5)

eAnimationBlendNodeConfig::~eAnimationBlendNodeConfig()
{
    m_entries.RemoveAll();
}

bool eAnimationBlendNodeConfig::Read(cFile& file, cMemPool* pool)
{
    uint8_t flags = 0;
    // The flags go to a local first, so a failed read leaves m_flags alone; the entries are read
    // in place and emptied by the second function.
    const auto fields = [&](cReadBlock& block) { return m_entries.Read(block) && block.Read(flags); };
    if (!eReadNamedBlock(*this, file, pool, fields, [&] { m_entries.RemoveAll(); }))
        return false;
    m_flags = flags;
    // Has to follow the flag assignment, which would otherwise put the stored replicated bit back.
    Reset(pool, false);
    return true;
}

void eAnimationBlendNodeConfig::Reset(cMemPool*, bool)
{
    int replicated = 0;
    for (int i = 0, n = m_entries.GetSize(); i < n; ++i)
        if (const eAnimationBlendNodeEntry* entry = m_entries[i])
            if (entry->GetFlags() & eAnimationBlendNodeEntry::kFlagReplicated)
                ++replicated;
    if (replicated > 0)
        m_flags |= kFlagReplicated;
    else
        m_flags &= static_cast<uint8_t>(~kFlagReplicated);
}

void eAnimationBlendNodeConfig::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const eAnimationBlendNodeConfig*>(source);
    cObject::operator=(*other);
    m_entries = other->m_entries;
    m_flags = other->m_flags;
}

void eAnimationBlendNodeConfig::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0, n = m_entries.GetSize(); i < n; ++i)
        cObject::VisitReference(m_entries[i], mark, this, callback, user, pass);
}

eAnimationBlendNodeConfig::tEntryRef eAnimationBlendNodeConfig::Get(int i) const
{
    const eAnimationBlendNodeEntry* entry = GetSubObject(i);
    return tEntryRef(this, tSubHandle(entry ? entry->GetSubHandleValue() : 0));
}

bool eAnimationBlendNodeConfig::IsValid(tSubHandle sub, int offset) const
{
    if (static_cast<uint32_t>(sub) == 0)
        return false;
    const int count = m_entries.GetSize();
    const int i = sub.GetIndex();
    // Widened so that a large offset cannot overflow. With three entries and index 1, offset 1
    // reaches slot 2 and offset 2 is refused.
    const int64_t j = static_cast<int64_t>(i) + offset;
    if (j < 0 || j >= count || i >= count)
        return false;
    const eAnimationBlendNodeEntry* named = m_entries[i];
    // A matching index is not enough: the entry there must store the same whole value.
    if (!named || named->GetSubHandleValue() != static_cast<uint32_t>(sub))
        return false;
    return m_entries[static_cast<int>(j)] != nullptr;
}
