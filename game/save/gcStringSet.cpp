/*
 * Loads, copies and visits the string-table values of a named set. Read gives ReadSet a reader for
 * one value, and the other two methods handle the enumeration and value array directly.
 */
#include "game/save/gcStringSet.h"

#include "game/ref/gcStringTable.h"

C_REFLECTED_TYPE(gcStringSet, "String Set", 0x1ED, &gcStringSet::New, nullptr, nullptr, 0)

bool gcStringSet::Read(cFile& file, cMemPool* pool)
{
    return ReadSet(file, pool, m_values, 8, [](cReadBlock& block, cMemPool* home, gcStringTableEntry& value) {
        return value.Read(block, home);
    });
}

void gcStringSet::AssignCopy(const cBase* source)
{
    if (source == this || !source || !source->IsA(gcStringSet::Type()))
        return;
    const gcStringSet* other = static_cast<const gcStringSet*>(source);
    m_enumeration = other->m_enumeration;
    m_values = other->m_values;
}

void gcStringSet::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcNamedSet::VisitReferences(mark, from, callback, user, pass);
    // The set itself is passed as the referrer of each table, not the object the visit came from.
    for (int i = 0; i < m_values.GetSize(); ++i)
        cObject::VisitReference(m_values[i].Get(), mark, this, callback, user, pass);
}
