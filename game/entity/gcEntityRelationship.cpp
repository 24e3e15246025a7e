/*
 * Reads or writes one relationship slot of an entity on behalf of a script. FindSlot gets the
 * entity from the selector and has it turn the entry's value into a set and entry index; Get and
 * Set both start there. Loading, copying and visiting each handle the base part first, then the
 * selector.
 */
#include "game/entity/gcEntityRelationship.h"

#include "core/cEnumeration.h"
#include "core/cObject.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcEntityRelationship, "Entity Relationship", 0x132, &gcEntityRelationship::New, nullptr, nullptr, 0)

bool gcEntityRelationship::Read(cFile& file, cMemPool*)
{
    return ReadWhole(file, [](gcObjectRelationship& scratch, cFile& f, cMemPool* pool) {
        auto& into = static_cast<gcEntityRelationship&>(scratch);
        return gcReadBlockOf(f, 1, [&](cReadBlock& block) {
            // The base part must be read first, as stored; if it fails, the selector is not read.
            return into.gcObjectRelationship::Read(f, pool) && into.m_entity.Read(block);
        });
    });
}

void gcEntityRelationship::AssignCopy(const cBase* source)
{
    // The type test is what makes the cast below valid.
    if (!source || source == this || !source->IsA(gcEntityRelationship::Type()))
        return;
    gcObjectRelationship::AssignCopy(source);
    m_entity = static_cast<const gcEntityRelationship*>(source)->m_entity;
}

void gcEntityRelationship::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                           unsigned pass)
{
    gcObjectRelationship::VisitReferences(mark, from, callback, user, pass);
    // The explicit entity is reported with this relationship as its referrer, not the caller's
    // from.
    cObject::VisitReference(m_entity.m_explicit.Get(), mark, this, callback, user, pass);
}

gcEntity* gcEntityRelationship::FindSlot(bool flag, int* set, int* entry) const
{
    *set = -1;
    *entry = -1;
    gcEntity* entity = m_entity.Get(flag);
    if (!entity)
        return nullptr;
    cEnumerationValue name;
    GetEntry().Get(&name);
    entity->FindRelationshipSet(name, flag, set, entry);
    // A failed lookup may leave one index set, so callers must test the returned pointer, not the
    // indices.
    return *set >= 0 && *entry >= 0 ? entity : nullptr;
}

cObject* gcEntityRelationship::Get(bool flag, const cType* type) const
{
    int set = -1;
    int entry = -1;
    const gcEntity* entity = FindSlot(flag, &set, &entry);
    cObject* related = entity ? entity->GetRelationship(set, entry) : nullptr;
    return related && type && !related->IsA(type) ? nullptr : related;
}

void gcEntityRelationship::Set(cObject* object) const
{
    int set = -1;
    int entry = -1;
    gcEntity* entity = FindSlot(true, &set, &entry);
    if (!entity)
        return;
    cArray<cArray<cHandle>>& table = entity->GetRelationshipTable();
    // FindSlot rules out only negative indices, so the upper bounds are tested here before the
    // table is written.
    if (set >= table.GetSize() || entry >= table[set].GetSize())
        return;
    const gcEntityTemplate* entityTemplate = entity->GetTemplate().Get();
    const cEnumeration* enumeration =
        entityTemplate && set < entityTemplate->GetRelationshipSets().GetSize()
            ? entityTemplate->GetRelationshipSets()[set].Get()
            : nullptr;
    // With no template, or a set past the template's list, there is no enumeration and the slot is
    // written without this test.
    if (enumeration && enumeration->IsEntryReplicated(entry) && !entity->IsLocallyControlled())
        return;
    table[set][entry] = cHandle(object);
}
