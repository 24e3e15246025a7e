#include "game/save/gcFloatSet.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(gcFloatSet, "Float Set", 0xAE, &gcFloatSet::New, nullptr, nullptr, 0)

bool gcFloatSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !ReadNamedPart(file))
    {
        block.Skip();
        return false;
    }
    unsigned count = 0;
    if (!block.Read(count) || !block.CanHold(count, sizeof(float)))
    {
        block.Skip();
        return false;
    }
    const int n = static_cast<int>(count);
    SetSize(n);
    if (GetSize() != n || !block.Read(n, m_values.GetData()))
    {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

void gcFloatSet::AssignCopy(const cBase* source)
{
    if (source == this || !source || !source->IsA(gcFloatSet::Type()))
        return;
    const gcFloatSet* other = static_cast<const gcFloatSet*>(source);
    m_enumeration = other->m_enumeration;
    m_values = other->m_values;
}
