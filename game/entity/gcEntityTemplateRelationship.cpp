/*
 * Lets a script refer to one default relationship slot of an entity template. Get and Set find the
 * template through ResolveTemplate; Get then turns the inherited entry into an enumeration value,
 * has the template translate it into set and entry positions, and fetches the object there. Read
 * fills a scratch object first, so a failed read leaves the live reference as it was.
 */
#include "game/entity/gcEntityTemplateRelationship.h"

#include "core/cEnumeration.h"
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcEntityTemplateRelationship, "Entity Template Relationship", 0x206,
                 &gcEntityTemplateRelationship::New, nullptr, nullptr, 0)

bool gcEntityTemplateRelationship::Read(cFile& file, cMemPool*)
{
    return ReadWhole(file, [](gcObjectRelationship& scratch, cFile& f, cMemPool* pool) {
        auto& into = static_cast<gcEntityTemplateRelationship&>(scratch);
        return gcReadBlockOf(f, 1, [&](cReadBlock&) {
            if (!into.gcObjectRelationship::Read(f, pool))
                return false;
            cReadBlock inner(f, 0, false);
            uint32_t primary = 0;
            cHandle object;
            if (!inner.IsValid() || !inner.Read(primary) || !object.Read(inner, pool))
            {
                inner.Skip();
                return false;
            }
            // Both members are assigned together, after the source and the object have been read.
            into.m_nPrimary = static_cast<int32_t>(primary);
            into.m_object = object;
            return true;
        });
    });
}

void gcEntityTemplateRelationship::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcEntityTemplateRelationship::Type()))
        return;
    gcObjectRelationship::AssignCopy(source);
    const auto* other = static_cast<const gcEntityTemplateRelationship*>(source);
    m_nPrimary = other->m_nPrimary;
    m_object = other->m_object;
}

void gcEntityTemplateRelationship::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                   unsigned pass)
{
    gcObjectRelationship::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_object.Get(), mark, this, callback, user, pass);
}

gcEntityTemplate* gcEntityTemplateRelationship::ResolveTemplate(bool flag) const
{
    cObject* found = gcDesiredObjectHelper::GetDesiredObject(static_cast<gcDesiredObjectHelper::gcPrimary>(m_nPrimary),
                                                             m_object, gcEntityTemplate::Type(), flag);
    // The helper answers a plain cObject, so the class is checked before the downcast.
    return found && found->IsA(gcEntityTemplate::Type()) ? static_cast<gcEntityTemplate*>(found) : nullptr;
}

cObject* gcEntityTemplateRelationship::Get(bool flag, const cType* type) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate(flag);
    if (!entityTemplate)
        return nullptr;
    cEnumerationValue name;
    GetEntry().Get(&name);
    int set = -1;
    int entry = -1;
    // A name that matches nothing leaves -1 in set or entry. GetRelationship answers null for such
    // positions, so no test is needed in between.
    entityTemplate->FindRelationshipSet(name, flag, &set, &entry);
    cObject* related = entityTemplate->GetRelationship(set, entry);
    return related && type && !related->IsA(type) ? nullptr : related;
}

void gcEntityTemplateRelationship::Set(cObject*) const
{
    // The lookup runs for its own sake and its result is dropped.
    ResolveTemplate(true);
}
