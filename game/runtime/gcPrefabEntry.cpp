/*
 * Loads, copies and reports one placement: an object reference, a script-control flag and a frame.
 * The prefab picks the object when it fills a slot and uses the frame whenever it places that
 * slot.
 */
#include "game/runtime/gcPrefabEntry.h"

#include "core/cObject.h"
#include "engine/world/eStoredFrame.h"

C_REFLECTED_TYPE(gcPrefabEntry, "Prefab Entry", 0x18A570A6, &gcPrefabEntry::New, nullptr, nullptr, 0)

bool gcPrefabEntry::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    bool ok = block.IsVersionKnown(kVersion);
    if (ok)
    {
        m_object.Empty();
        ok = m_object.Read(block, pool);
    }
    // A version 1 block has no flag, so m_scriptControl keeps its value, false on a new entry; the
    // frame follows in both versions.
    if (ok && block.GetVersion() >= 2)
        ok = block.Read(m_scriptControl);
    ok = ok && eStoredFrame::Read(block, m_frame);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcPrefabEntry::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const gcPrefabEntry* entry = static_cast<const gcPrefabEntry*>(source);
    m_object = entry->m_object;
    m_frame = entry->m_frame;
}

void gcPrefabEntry::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_object.Get(), mark, this, callback, user, pass);
}
