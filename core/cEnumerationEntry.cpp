/*
 * Reads and copies one entry of an enumeration, the named part first and then its id and flags.
 */
#include "core/cEnumerationEntry.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(cEnumerationEntry, "Enumeration Entry", 0xAA, &cEnumerationEntry::New, nullptr, nullptr, 0)

bool cEnumerationEntry::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2, true);
    if (block.GetVersion() != 2 || !cNamed::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    uint32_t id = 0;
    uint8_t flags = 0;
    // Read into locals, so a block that ends between the two leaves the entry's old id and flags
    // together.
    if (!block.Read(id) || !block.Read(flags))
    {
        block.Skip();
        return false;
    }
    m_id = cSubHandleT<cEnumerationEntry>(id);
    m_flags = flags;
    return true;
}

void cEnumerationEntry::AssignCopy(const cBase* source)
{
    cNamed::AssignCopy(source);
    if (!source || !source->IsA(cEnumerationEntry::Type()))
        return;
    const cEnumerationEntry* entry = static_cast<const cEnumerationEntry*>(source);
    m_flags = entry->m_flags;
    m_id = entry->m_id;
}
