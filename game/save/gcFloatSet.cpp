/*
 * Loads a float set through the shared set reader, at four bytes per value, and copies one from
 * another.
 */
#include "game/save/gcFloatSet.h"

C_REFLECTED_TYPE(gcFloatSet, "Float Set", 0xAE, &gcFloatSet::New, nullptr, nullptr, 0)

bool gcFloatSet::Read(cFile& file, cMemPool* pool)
{
    return ReadSet(file, pool, m_values, sizeof(float),
                   [](cReadBlock& block, cMemPool*, float& value) { return block.Read(value); });
}

void gcFloatSet::AssignCopy(const cBase* source)
{
    // The type check must precede the static_cast, which checks nothing itself.
    if (source == this || !source || !source->IsA(gcFloatSet::Type()))
        return;
    const gcFloatSet* other = static_cast<const gcFloatSet*>(source);
    m_enumeration = other->m_enumeration;
    m_values = other->m_values;
}
