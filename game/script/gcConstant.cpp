#include "game/script/gcConstant.h"

#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcConstant, "Constant", 0x7B, &gcConstant::New, "Constants", "k", 5)

bool gcConstant::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock& block) { return cObject::Read(file, pool) && block.Read(m_fValue); });
}

void gcConstant::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcConstant::Type()))
        return;
    cObject::AssignCopy(source);
    m_fValue = static_cast<const gcConstant*>(source)->m_fValue;
}
