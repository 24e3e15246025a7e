/*
 * Answers requests for text and for a table entry from the one string reference it owns. Both
 * getters look the string up anew on each call, so nothing is cached between them, and loading
 * hands the reference to the shared block form, which reads the base part first.
 */
#include "game/ref/gcStringTableValue.h"

#include "core/cReadBlock.h"
#include "core/cStr.h"

C_REFLECTED_TYPE(gcStringTableValue, "StringTable Value", 0x17B, &gcStringTableValue::New, nullptr, nullptr, 0)

bool gcStringTableValue::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 2, 3, [&](cReadBlock& block, uint32_t) { return m_string.ReadHandle(block, 3); });
}

void gcStringTableValue::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    m_string.AssignCopy(&static_cast<const gcStringTableValue*>(source)->m_string);
}

void gcStringTableValue::GetName(char* out) const
{
    m_string.GetName(out);
}

void gcStringTableValue::Get(char16_t* buffer, int length) const
{
    const gcString* string = m_string.Get(false);
    cStrCopy(buffer, string ? string->Get() : u"", length);
}

bool gcStringTableValue::Get(gcStringTableEntry* entry) const
{
    if (!entry)
        return true;
    const gcString* string = m_string.Get(false);
    if (!string)
    {
        *entry = gcStringTableEntry();
        return true;
    }
    const cBase* owner = string->GetOwner();
    // An owner of another type leaves the table null, while the entry still carries the string's
    // sub-handle.
    const gcStringTable* table =
        owner && owner->IsA(gcStringTable::Type()) ? static_cast<const gcStringTable*>(owner) : nullptr;
    *entry = gcStringTableEntry(table, cSubHandleT<gcString>(string->GetSubHandleValue()));
    return true;
}
