#include "engine/material/eEnvironment.h"

C_REFLECTED_TYPE(eEnvironment, "Environment", 0x31A, &eEnvironment::New, "Environments", "env", 5)

eEnvironment::~eEnvironment() = default;

void eEnvironment::AssignCopy(const cBase* source)
{
    cObject::AssignCopy(source);
}
