/*
 * Turns a source, a position and an explicit entry into a table and sub-handle pair, and from
 * there into a string. GetEntry takes the explicit entry or converts a frame object through
 * EntryOf, then lets the position replace the slot. GetString applies the offset to that result.
 * The outcome is not stored, so each call resolves the selection again.
 */
#include "game/ref/gcDesiredStringHelper.h"

#include "game/ref/gcDesiredObjectHelper.h"

namespace
{
// The sub-handle of the entry in slot i of table; 0 when there is none.
cSubHandleT<gcString> SlotSubHandle(const gcStringTable& table, int i)
{
    const gcString* entry = table.GetSubObject(i);
    return entry ? cSubHandleT<gcString>(entry->GetSubHandleValue()) : cSubHandleT<gcString>();
}

// The entry a frame object stands for.
gcStringTableEntry EntryOf(const cBase* object)
{
    if (!object)
        return {};
    if (object->IsA(gcString::Type()))
    {
        const cBase* owner = object->GetOwner();
        // A string that is not owned by a string table has no slot to refer to, so it gives the
        // empty entry.
        if (!owner || !owner->IsA(gcStringTable::Type()))
            return {};
        const gcStringTable* table = static_cast<const gcStringTable*>(owner);
        const cSubHandleT<gcString> own(static_cast<const gcString*>(object)->GetSubHandleValue());
        // Only the index of the string's own sub-handle is used; the sub-handle stored in the pair
        // comes from the table's slot.
        return gcStringTableEntry(table, SlotSubHandle(*table, own.GetIndex()));
    }
    if (object->IsA(gcStringTable::Type()))
        return gcStringTableEntry(static_cast<const gcStringTable*>(object), cSubHandleT<gcString>());
    return {};
}
} // namespace

gcStringTableEntry gcDesiredStringHelper::GetEntry() const
{
    gcStringTableEntry entry;
    if (m_primary == gcDesiredObjectHelper::kExplicit)
        entry = m_explicit;
    else
        entry = EntryOf(gcDesiredObjectHelper::GetFrameObject(m_primary));
    if (const gcStringTable* table = entry.Get())
    {
        // The last slot is one below the count: 4 in a table of 5 strings.
        if (m_position == kFirst)
            entry.SetSubHandle(SlotSubHandle(*table, 0));
        else if (m_position == kLast)
            entry.SetSubHandle(SlotSubHandle(*table, table->GetNumSubObjects() - 1));
    }
    return entry;
}

gcString* gcDesiredStringHelper::GetString(int offset, bool) const
{
    return GetEntry().GetSubObject(offset);
}
