#include "engine/material/eEnvironmentMap.h"

C_REFLECTED_TYPE(eEnvironmentMap, "Environment Map", 0x4A, &eEnvironmentMap::New, "EnvironmentMaps", "env", 0)

void eEnvironmentMap::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::operator=(*static_cast<const eEnvironmentMap*>(source));
}
