/*
 * Ties the size of a set to the enumeration that names its slots, and reads the nested block
 * holding that enumeration for ReadSet.
 */
#include "game/save/gcNamedSet.h"

C_REFLECTED_TYPE(gcNamedSet, "Named Set", 0xAD, nullptr, nullptr, nullptr, 0)

void gcNamedSet::Reset(cMemPool*, bool)
{
    const cEnumeration* enumeration = m_enumeration.Get();
    if (enumeration && !enumeration->DidLoadFail())
        SetSize(enumeration->GetSize());
}

void gcNamedSet::GetName(char* out) const
{
    m_enumeration.GetName(out);
}

void gcNamedSet::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_enumeration.Get(), mark, this, callback, user, pass);
}

bool gcNamedSet::ReadNamedPart(cFile& file, cHandleT<cEnumeration>& enumeration)
{
    cReadBlock block(file, kVersion, true);
    // The version is tested first, so a block of another version is skipped without its content
    // being taken for a handle.
    if (block.GetVersion() != kVersion || !enumeration.Read(block, cMemPool::GetPoolFromPtr(this)))
    {
        block.Skip();
        return false;
    }
    return true;
}
