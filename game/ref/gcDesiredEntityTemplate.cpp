/*
 * Finds an entity template by trying an owned entity reference, then an owned relationship, then
 * the selection. The first of these that is present decides, even when it finds nothing. Get
 * checks the type of whatever was found, and the relationship and category queries all go through
 * Get, so they answer false or 0 when there is no template. SetEntity is the step that gives a
 * sub-reference its owner, and ReadEntityReference relies on it.
 */
#include "game/ref/gcDesiredEntityTemplate.h"

#include "core/cReadBlock.h"
#include "game/ref/gcDesiredEntity.h"

C_REFLECTED_TYPE(gcDesiredEntityTemplate, "Desired EntityTemplate", 0x1A6, &gcDesiredEntityTemplate::New, nullptr,
                 nullptr, 0)

gcDesiredEntityTemplate::gcDesiredEntityTemplate(cBase* owner) : gcDesiredObject(owner), m_entity(this)
{
    m_selection.m_primary = gcDesiredObjectHelper::kExplicit;
}

gcDesiredEntityTemplate& gcDesiredEntityTemplate::operator=(const gcDesiredEntityTemplate& other)
{
    if (&other == this)
        return *this;
    AssignBase(other);
    m_selection = other.m_selection;
    m_entity = other.m_entity;
    return *this;
}

void gcDesiredEntityTemplate::AssignCopy(const cBase* source)
{
    if (source && source->IsA(gcDesiredEntityTemplate::Type()))
        *this = *static_cast<const gcDesiredEntityTemplate*>(source);
}

void gcDesiredEntityTemplate::SetEntity(gcDesiredEntity* entity)
{
    // The slot takes the entity first; the owner is then set because the entity may have been made
    // with a different one.
    m_entity.Set(entity);
    if (entity)
        entity->SetOwner(this);
}

bool gcDesiredEntityTemplate::ReadEntityReference(cFile& file, cMemPool* pool)
{
    auto* entity = static_cast<gcDesiredEntity*>(gcDesiredEntity::New(pool, this));
    // Returning here leaves both the file position and the sub-reference held before untouched.
    if (!entity)
        return false;
    SetEntity(entity);
    // The result is dropped because the new reference is already in place. If its block has
    // another version, it keeps its defaults (primary source 1), and Get still resolves through
    // it.
    entity->Read(file, pool);
    return true;
}

bool gcDesiredEntityTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!ReadBaseIn(block, file, pool, block.GetVersion() == kVersion))
        return false;
    // The order of the two reads is the stored order, and a failed selection stops before the
    // entity reference.
    if (!m_selection.Read(block) || !m_entity.Read(block))
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcDesiredEntityTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                              unsigned pass)
{
    gcDesiredObject::VisitReferences(mark, from, callback, user, pass);
    // The explicit template is visited whatever the primary source is, so a handle not in use at
    // the moment is still reported.
    cObject::VisitReference(m_selection.m_explicit.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_entity.Get(), mark, this, callback, user, pass);
}

gcEntityTemplate* gcDesiredEntityTemplate::Get(bool flag) const
{
    cObject* found = nullptr;
    // When the owned reference finds no entity, found stays null and neither of the other two
    // sources is tried.
    if (const gcDesiredEntity* reference = m_entity.Get())
    {
        const gcEntity* entity = reference->Get(true);
        found = entity ? entity->GetTemplate().cHandle::Get() : nullptr;
    }
    else if (GetRelationship())
    {
        found = GetFromRelationship(flag, gcEntityTemplate::Type());
    }
    else
    {
        found = m_selection.Get(gcEntityTemplate::Type(), flag);
    }
    return found && found->IsA(gcEntityTemplate::Type()) ? static_cast<gcEntityTemplate*>(found) : nullptr;
}

bool gcDesiredEntityTemplate::HasRelationship(const cEnumerationValue& value, bool flag) const
{
    const gcEntityTemplate* entityTemplate = Get(true);
    // A negative index means the template has no set for the value's enumeration.
    if (!entityTemplate || entityTemplate->FindRelationshipSetIndex(value.GetOwnerHandle()) < 0)
        return false;
    if (!flag)
        return true;
    int set = -1;
    int slot = -1;
    entityTemplate->FindRelationshipSet(value, true, &set, &slot);
    return entityTemplate->GetRelationship(set, slot) != nullptr;
}

bool gcDesiredEntityTemplate::HasCategory(const cEnumerationValue& value) const
{
    const gcEntityTemplate* entityTemplate = Get(true);
    return entityTemplate && entityTemplate->HasCategory(value);
}

int gcDesiredEntityTemplate::GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const
{
    const gcEntityTemplate* entityTemplate = Get(true);
    return entityTemplate ? entityTemplate->GetRelationships(enumeration, max, out) : 0;
}
