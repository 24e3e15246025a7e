/*
 * Loads a flag set through the shared set reader, at one byte per value, and copies one set from
 * another.
 */
#include "game/save/gcBoolSet.h"

C_REFLECTED_TYPE(gcBoolSet, "Bool Set", 0xAF, &gcBoolSet::New, nullptr, nullptr, 0)

bool gcBoolSet::Read(cFile& file, cMemPool* pool)
{
    return ReadSet(file, pool, m_values, 1, [](cReadBlock& block, cMemPool*, bool& value) { return block.Read(value); });
}

void gcBoolSet::AssignCopy(const cBase* source)
{
    // Any other type leaves this set as it was.
    if (source == this || !source || !source->IsA(gcBoolSet::Type()))
        return;
    const gcBoolSet* other = static_cast<const gcBoolSet*>(source);
    m_enumeration = other->m_enumeration;
    m_values = other->m_values;
}
