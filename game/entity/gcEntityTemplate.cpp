#include "game/entity/gcEntityTemplate.h"

C_REFLECTED_TYPE(gcEntityTemplate, "Entity Template", 0x8E, &gcEntityTemplate::New, "EntityTemplates", "et", 5)

void gcEntityTemplate::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcEntityTemplate::Type()))
        return;
    const gcEntityTemplate* other = static_cast<const gcEntityTemplate*>(source);
    cObject::AssignCopy(source);
    m_relationshipSets = other->m_relationshipSets;
    m_categories = other->m_categories;
    m_defaultRelationships = other->m_defaultRelationships;
}

void gcEntityTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_relationshipSets.GetSize(); ++i)
        cObject::VisitReference(m_relationshipSets[i].Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_categories.GetSize(); ++i)
        cObject::VisitReference(m_categories[i].Get(), mark, this, callback, user, pass);
    for (int set = 0; set < m_defaultRelationships.GetSize(); ++set)
    {
        const cArray<cHandle>& slots = m_defaultRelationships[set];
        for (int i = 0; i < slots.GetSize(); ++i)
            cObject::VisitReference(slots[i].Get(), mark, this, callback, user, pass);
    }
}

bool gcEntityTemplate::HasCategory(const cEnumerationValue& value) const
{
    const cEnumeration* enumeration = value.Get();
    const cEnumeration::tSubHandle sub = value.GetSubHandle();
    if (!enumeration || static_cast<uint32_t>(sub) == 0 || !enumeration->IsValid(sub, 0))
        return false;
    for (int i = 0; i < m_categories.GetSize(); ++i)
        if (m_categories[i] == value)
            return true;
    return false;
}

int gcEntityTemplate::FindRelationshipSetIndex(cHandleT<cEnumeration> enumeration) const
{
    for (int i = 0; i < m_relationshipSets.GetSize(); ++i)
        if (m_relationshipSets[i] == enumeration)
            return i;
    return -1;
}

void gcEntityTemplate::FindRelationshipSet(const cEnumerationValue& value, bool, int* set, int* entry) const
{
    *set = FindRelationshipSetIndex(value.GetOwnerHandle());
    *entry = -1;
    const cEnumeration* enumeration = value.Get();
    const cEnumeration::tSubHandle sub = value.GetSubHandle();
    if (*set >= 0 && enumeration && static_cast<uint32_t>(sub) != 0 && enumeration->IsValid(sub, 0))
        *entry = sub.GetIndex();
}

cObject* gcEntityTemplate::GetRelationship(int set, int entry) const
{
    if (set < 0 || entry < 0 || set >= m_defaultRelationships.GetSize())
        return nullptr;
    const cArray<cHandle>& slots = m_defaultRelationships[set];
    return entry < slots.GetSize() ? slots[entry].Get() : nullptr;
}

int gcEntityTemplate::GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const
{
    const int set = FindRelationshipSetIndex(enumeration);
    if (set < 0 || set >= m_defaultRelationships.GetSize())
        return 0;
    const cArray<cHandle>& slots = m_defaultRelationships[set];
    const int count = max < slots.GetSize() ? max : slots.GetSize();
    for (int i = 0; i < count; ++i)
        out[i] = slots[i].Get();
    return count > 0 ? count : 0;
}
