/*
 * Keeps string entries by slot, reads them from a versioned block and turns sub-handles into full
 * table entries. Set gives each entry it creates a sub-handle, and GetSubObjectHandle resolves
 * such a sub-handle back to an entry.
 */
#include "game/ref/gcStringTable.h"

#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"

C_REFLECTED_TYPE(gcStringTable, "StringTable", 0x11C, &gcStringTable::New, "StringTables", "stb", 5)

gcStringTable::gcStringTable(cBase* owner) : cObject(owner)
{
    AddFlags(kFlagLocalized);
}

bool gcStringTable::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2, true);
    const uint32_t version = block.GetVersion();
    // A version-1 block stores no flag, so its tables get 1.
    uint8_t flag = 1;
    if (version < 1 || version > 2 || !cObject::Read(file, pool) || !m_entries.Read(block) ||
        (version == 2 && !block.Read(flag)))
    {
        block.Skip();
        return false;
    }
    m_tableFlag = flag;
    return true;
}

void gcStringTable::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcStringTable* other = static_cast<const gcStringTable*>(source);
    cObject::operator=(*other);
    m_entries = other->m_entries;
    m_tableFlag = other->m_tableFlag;
}

void gcStringTable::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_entries.GetSize(); ++i)
        cObject::VisitReference(m_entries[i], mark, this, callback, user, pass);
}

void gcStringTable::Set(int i, const char16_t* text)
{
    if (i < 0 || i >= m_entries.GetSize())
        return;
    const int length = cStrLength(text);
    if (length == 0)
    {
        m_entries.Set(i, nullptr);
        return;
    }
    if (gcString* entry = m_entries[i])
    {
        // Only the text is replaced; the sub-handle stays, so handles already given out still name
        // this entry.
        entry->SetText(text, length);
        return;
    }
    gcString* entry = static_cast<gcString*>(gcString::New(cMemPool::GetPoolFromPtr(this), this));
    if (!entry)
        return;
    if (!entry->SetText(text, length))
    {
        delete entry;
        return;
    }
    // Forcing the low bit to 1 keeps the serial non-zero, so even slot 0 cannot get sub-handle 0,
    // which means no entry. Random bits 0x1234 in slot 5 give serial 0x1235 and sub-handle
    // 0x12350005.
    entry->SetSubHandleValue(((cIRand() & 0x7FFFu) | 1u) << 16 | static_cast<uint32_t>(i));
    m_entries.Set(i, entry);
}

gcStringTableEntry gcStringTable::GetSubObjectHandle(cSubHandleT<gcString> sub, int offset) const
{
    const gcStringTableEntry named(this, sub);
    const gcString* entry = named.GetSubObject(offset);
    // The result carries the found entry's own sub-handle, not sub; when nothing is found it still
    // names this table, with a default sub-handle.
    return gcStringTableEntry(this, entry ? cSubHandleT<gcString>(entry->GetSubHandleValue()) : cSubHandleT<gcString>());
}
