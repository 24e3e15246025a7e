#include "game/save/gcNamedSet.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(gcNamedSet, "Named Set", 0xAD, nullptr, nullptr, nullptr, 0)

void gcNamedSet::Reset(cMemPool*, bool)
{
    const cEnumeration* enumeration = m_enumeration.Get();
    if (enumeration && !enumeration->DidLoadFail())
        SetSize(enumeration->GetSize());
}

void gcNamedSet::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_enumeration.Get(), mark, this, callback, user, pass);
}

bool gcNamedSet::ReadNamedPart(cFile& file)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion)
    {
        block.Skip();
        return false;
    }
    cHandleT<cEnumeration> enumeration;
    if (!enumeration.Read(block, cMemPool::GetPoolFromPtr(this)))
    {
        block.Skip();
        return false;
    }
    m_enumeration = enumeration;
    return true;
}
