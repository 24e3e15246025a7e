#include "game/entity/gcEntityTemplateRelationship.h"

#include "core/cEnumeration.h"
#include "core/cMemPool.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcEntityTemplateRelationship, "Entity Template Relationship", 0x206,
                 &gcEntityTemplateRelationship::New, nullptr, nullptr, 0)

bool gcEntityTemplateRelationship::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock&) {
        if (!gcObjectRelationship::Read(file, pool))
            return false;
        cReadBlock inner(file, 0, false);
        uint32_t primary = 0;
        cHandle object;
        if (!inner.IsValid() || !inner.Read(primary) || !object.Read(inner, cMemPool::GetPoolFromPtr(this)))
        {
            inner.Skip();
            return false;
        }
        m_nPrimary = static_cast<int32_t>(primary);
        m_object = object;
        return true;
    });
}

gcEntityTemplate* gcEntityTemplateRelationship::ResolveTemplate(bool flag) const
{
    cObject* found = gcDesiredObjectHelper::GetDesiredObject(static_cast<gcDesiredObjectHelper::gcPrimary>(m_nPrimary),
                                                             m_object, gcEntityTemplate::Type(), flag);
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
    entityTemplate->FindRelationshipSet(name, flag, &set, &entry);
    cObject* related = entityTemplate->GetRelationship(set, entry);
    return related && type && !related->IsA(type) ? nullptr : related;
}

void gcEntityTemplateRelationship::Set(cObject*) const
{
    ResolveTemplate(true);
}
