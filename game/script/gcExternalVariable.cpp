#include "game/script/gcExternalVariable.h"

#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcExternalVariable, "External Variable", 0x165, &gcExternalVariable::New, "External Variables",
                 "ekv", cType::kExternal | cType::kOnDemandGroup)

bool gcExternalVariable::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock& block) { return cObject::Read(file, pool) && block.Read(m_fValue); });
}

void gcExternalVariable::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcExternalVariable::Type()))
        return;
    cObject::AssignCopy(source);
    m_fValue = static_cast<const gcExternalVariable*>(source)->m_fValue;
}
