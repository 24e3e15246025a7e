/*
 * Finds an entity in stages: an owned relationship decides alone, otherwise the selection in
 * m_helper gives an entity, and the entry may then lead from it to a related one. The inline Get
 * settles references that have neither relationship nor entry and passes the others to GetRelated.
 * The queries at the end resolve the reference through Get first and answer false or 0 when it
 * finds nothing.
 */
#include "game/ref/gcDesiredEntity.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(gcDesiredEntity, "Desired Entity", 0x12D, &gcDesiredEntity::New, nullptr, nullptr, 0)

gcDesiredEntity& gcDesiredEntity::operator=(const gcDesiredEntity& other)
{
    if (&other == this)
        return *this;
    AssignBase(other);
    m_helper = other.m_helper;
    m_entry = other.m_entry;
    return *this;
}

void gcDesiredEntity::AssignCopy(const cBase* source)
{
    if (source && source->IsA(gcDesiredEntity::Type()))
        *this = *static_cast<const gcDesiredEntity*>(source);
}

bool gcDesiredEntity::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!ReadBaseIn(block, file, pool, block.GetVersion() == kVersion))
        return false;
    if (!m_helper.Read(block))
    {
        block.Skip();
        return false;
    }
    // The entry opens its own block, so it reads from the file and not through this block.
    m_entry.Read(file, pool);
    return true;
}

void gcDesiredEntity::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcDesiredObjectT::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(&m_entry, mark, this, callback, user, pass);
}

gcEntity* gcDesiredEntity::GetRelated(bool flag) const
{
    if (GetRelationship())
        return static_cast<gcEntity*>(GetFromRelationship(flag, gcEntity::Type()));
    gcEntity* entity = m_helper.Get(flag);
    // Get also comes here when OwnsRelationship() holds. If GetRelationship() is null even so, the
    // selection is used, and the entry may still be kNone.
    if (!entity || m_entry.GetSelector().m_source == gcDesiredEnumerationEntryHelper::kNone)
        return entity;
    // No enumeration named gives the entity itself; a move off the
    // enumeration's entries gives no entity.
    cEnumerationValue name;
    m_entry.GetSelector().Get(&name);
    // This test must come before the move: afterwards an empty name could no longer be told apart
    // from a move off the entries.
    if (!name.Get())
        return entity;
    m_entry.GetOffset().Move(&name);
    if (!name.Get())
        return nullptr;
    int set = -1;
    int slot = -1;
    entity->FindRelationshipSet(name, true, &set, &slot);
    cObject* related = entity->GetRelationship(set, slot);
    // A relationship can hold an object of another type, so the type is checked before the cast.
    return related && related->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(related) : nullptr;
}

bool gcDesiredEntity::HasRelationship(const cEnumerationValue& value, bool flag) const
{
    const gcEntity* entity = Get(true);
    if (!entity || !entity->HasRelationshipSet(value.GetOwnerHandle()))
        return false;
    // Without the flag, having the set is enough; with it, an object must be stored under the
    // value's entry.
    if (!flag)
        return true;
    int set = -1;
    int slot = -1;
    entity->FindRelationshipSet(value, true, &set, &slot);
    return entity->GetRelationship(set, slot) != nullptr;
}

bool gcDesiredEntity::HasCategory(const cEnumerationValue& value) const
{
    const gcEntity* entity = Get(true);
    return entity && entity->HasCategory(value);
}

int gcDesiredEntity::GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const
{
    const gcEntity* entity = Get(true);
    return entity ? entity->GetRelationships(enumeration, max, out) : 0;
}
