#include "game/ui/gcUIGroupInstance.h"

C_REFLECTED_TYPE(gcUIGroupInstance, "UI Group Instance", 0xC3E82354, &gcUIGroupInstance::New, nullptr, nullptr, 0)

gcUIGroupInstance& gcUIGroupInstance::operator=(const gcUIGroupInstance& source)
{
    m_size = source.m_size;
    m_drawSize = source.m_drawSize;
    return *this;
}

void gcUIGroupInstance::AssignCopy(const cBase* source)
{
    if (source && source->IsA(gcUIGroupInstance::Type()))
        *this = *static_cast<const gcUIGroupInstance*>(source);
}
