/*
 * Loads, copies and reports the list of entries that prefabs are built from. Prefabs match their
 * slots to these entries by index, so reordering the list changes which GUID each placed object
 * gets.
 */
#include "game/runtime/gcPrefabTemplate.h"

#include "core/cReadBlock.h"
#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcPrefabTemplate, "Prefab Template", 0x0FFB438A, &gcPrefabTemplate::New, "PrefabTemplates", "pft",
                 5)
C_REFLECTED_TYPE(gcPrefabTemplateGroup, nullptr, 0xB0EB18CF, &gcPrefabTemplateGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(gcPrefabTemplate::Type()))

bool gcPrefabTemplate::Read(cFile& file, cMemPool* pool)
{
    // The entries are read only when the cObject part succeeded, as they follow it in the block.
    const bool ok = gcReadBlockOf(file, kVersion, [&](cReadBlock& block) {
        return cObject::Read(file, pool) && m_entries.Read(block);
    });
    // Reset runs only after a complete read, never on a half-filled list.
    if (ok)
        Reset(pool, false);
    return ok;
}

void gcPrefabTemplate::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    m_entries = static_cast<const gcPrefabTemplate*>(source)->m_entries;
}

void gcPrefabTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                       unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_entries.GetSize(); ++i)
        VisitReference(m_entries[i], mark, this, callback, user, pass);
}
