/*
 * Loads and copies a renderer step whose own data is one operation number, stored after the base
 * step's part.
 */
#include "engine/render/eRenderFixedFunction.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eRenderFixedFunction, "Fixed Function Op", 0x93DB055D, &eRenderFixedFunction::New, nullptr, nullptr,
                 0)

eRenderFixedFunction::~eRenderFixedFunction() = default;

bool eRenderFixedFunction::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    // Short-circuiting keeps the order of the data: nothing is read under an unknown version, and
    // the first failure goes straight to Skip.
    if (!block.IsVersionKnown(kNewestVersion) || !eRenderEntry::Read(file, pool) || !block.Read(m_nOperation))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eRenderFixedFunction::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    eRenderEntry::AssignCopy(source);
    m_nOperation = static_cast<const eRenderFixedFunction*>(source)->m_nOperation;
}
