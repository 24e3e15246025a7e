/*
 * Implements what the reference kinds share: the owned relationship with its reading, copying and
 * visiting, and default answers to the queries. The typed references call ReadBaseIn, AssignBase
 * and GetFromRelationship from their own read, copy and resolve steps. The relationship is asked
 * again on each request, and its result is not stored here.
 */
#include "game/ref/gcDesiredObject.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "game/ref/gcObjectRelationship.h"
#include "game/script/gcReadBlockOf.h"

// No factory is given, since GetObject is pure virtual and the class cannot be instantiated.
C_REFLECTED_TYPE(gcDesiredObject, "Desired Object", 0x12C, nullptr, nullptr, nullptr, 0)

bool gcDesiredObject::Read(cFile& file, cMemPool*)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock& block) { return m_relationship.Read(block); });
}

void gcDesiredObject::GetName(char* out) const
{
    const cType* type = GetDesiredType();
    cStrCat(out, type ? type->GetDisplayName() : nullptr, kNameCapacity);
    cStrCat(out, "(  )", kNameCapacity);
}

void gcDesiredObject::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_relationship.Get(), mark, this, callback, user, pass);
}

bool gcDesiredObject::HasRelationship(const cEnumerationValue&, bool) const
{
    return false;
}

bool gcDesiredObject::HasCategory(const cEnumerationValue&) const
{
    return false;
}

int gcDesiredObject::GetRelationships(cHandleT<cEnumeration>, int, cObject**) const
{
    return 0;
}

gcObjectRelationship* gcDesiredObject::GetRelationship() const
{
    return m_relationship.Get();
}

void gcDesiredObject::SetRelationship(gcObjectRelationship* relationship)
{
    cBase* owner = m_relationship.GetOwner();
    m_relationship.Set(relationship);
    if (relationship)
        relationship->SetOwner(owner);
}

void gcDesiredObject::AssignBase(const gcDesiredObject& other)
{
    m_relationship = other.m_relationship;
}

cObject* gcDesiredObject::GetFromRelationship(bool flag, const cType* type) const
{
    const gcObjectRelationship* relationship = m_relationship.Get();
    if (!relationship)
        return nullptr;
    cObject* object = relationship->Get(flag, type);
    // Tested here because the typed references cast the result to their object class without a
    // test of their own.
    return object && object->IsA(type) ? object : nullptr;
}

bool gcDesiredObject::ReadBaseIn(cReadBlock& block, cFile& file, cMemPool* pool, bool accepted)
{
    // The qualified call avoids virtual dispatch, which would enter the derived Read again and
    // recurse. With an unaccepted version the base block is not read at all.
    if (accepted && gcDesiredObject::Read(file, pool))
        return true;
    block.Skip();
    return false;
}
