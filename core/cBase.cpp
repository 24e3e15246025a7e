/*
 * Registers the root type and supplies default behaviour for reflected objects: copying through
 * the type's factory, visiting and owner lookup.
 */
#include "core/cBase.h"

const cType* cBase::s_pType = nullptr;

const cType* cBase::Type()
{
    // Created on first call, so static initialisers of other units can register derived types
    // before this unit's has run.
    if (!s_pType)
        s_pType = cType::InitializeType("cBase", "Base", 1, nullptr, nullptr, nullptr, nullptr, 0);
    return s_pType;
}

[[maybe_unused]] static const cType* const s_registered_cBase = cBase::Type();

const cType* cBase::GetType() const
{
    return Type();
}

cBase* cBase::Copy(cMemPool* pool, cBase* owner) const
{
    // The virtual call picks the object's own type, so its factory builds the matching class.
    const cType* type = GetType();
    cBase* copy = type ? type->New(pool, owner) : nullptr;
    if (copy)
        copy->AssignCopy(this);
    return copy;
}

bool cBase::Read(cFile&, cMemPool*)
{
    return true;
}

void cBase::VisitReferences(unsigned, cBase* from, cVisitCallback callback, void* user, unsigned)
{
    if (callback)
        callback(from, this, user);
}

void cBase::AssignCopy(const cBase*)
{
}

cBase* cBase::GetFirstOwner(const cType* type) const
{
    for (cBase* b = m_owner; b; b = b->m_owner)
        if (b->IsA(type))
            return b;
    return nullptr;
}
