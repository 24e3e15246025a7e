/*
 * Reaches an object in two steps: the selection m_instance yields a template instance, and the
 * relationship entry's value is then looked up there as a pair of set and entry indexes. Get and
 * Set share this path and give up quietly when either step finds nothing. Read, AssignCopy and
 * VisitReferences treat the selection as a second part after the gcObjectRelationship part.
 */
#include "game/ui/gcUITemplateInstanceRelationship.h"

#include "core/cObject.h"
#include "game/script/gcReadBlockOf.h"
#include "game/ui/gcUITemplateInstance.h"

C_REFLECTED_TYPE(gcUITemplateInstanceRelationship, "UITemplate Relationship", 0xD0E6F5A4,
                 &gcUITemplateInstanceRelationship::New, nullptr, nullptr, 0)

bool gcUITemplateInstanceRelationship::Read(cFile& file, cMemPool*)
{
    // Once the relationship's block reads, the selection's result does not
    // count. Read aside: a block that fails changes nothing.
    return ReadWhole(file, [](gcObjectRelationship& scratch, cFile& f, cMemPool* pool) {
        auto& into = static_cast<gcUITemplateInstanceRelationship&>(scratch);
        return gcReadBlockOf(f, 1, [&](cReadBlock& block) {
            if (!into.gcObjectRelationship::Read(f, pool))
                return false;
            into.m_instance.Read(block);
            return true;
        });
    });
}

void gcUITemplateInstanceRelationship::AssignCopy(const cBase* source)
{
    // The types must match exactly, so a source of a derived class is ignored as well; the cast
    // below relies on this test.
    if (!source || source == this || source->GetType() != GetType())
        return;
    gcObjectRelationship::AssignCopy(source);
    m_instance = static_cast<const gcUITemplateInstanceRelationship*>(source)->m_instance;
}

void gcUITemplateInstanceRelationship::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback,
                                                       void* user, unsigned pass)
{
    gcObjectRelationship::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_instance.m_explicit.Get(), mark, this, callback, user, pass);
}

cObject* gcUITemplateInstanceRelationship::Get(bool flag, const cType* type) const
{
    const gcUITemplateInstance* instance = m_instance.Get(flag);
    if (!instance || !type)
        return nullptr;
    cEnumerationValue slot;
    GetEntry().Get(&slot);
    int set = -1;
    int entry = -1;
    if (!instance->FindRelationshipSlot(slot, &set, &entry))
        return nullptr;
    cObject* object = instance->GetRelationship(set, entry);
    return object && object->IsA(type) ? object : nullptr;
}

void gcUITemplateInstanceRelationship::Set(cObject* object) const
{
    gcUITemplateInstance* instance = m_instance.Get(true);
    if (!instance)
        return;
    // The slot is looked up again on each call and no index is kept, so a change of the selected
    // instance or of the entry takes effect at once.
    cEnumerationValue slot;
    GetEntry().Get(&slot);
    int set = -1;
    int entry = -1;
    if (!instance->FindRelationshipSlot(slot, &set, &entry))
        return;
    // Handles are compared, not objects, so storing the handle the slot already holds writes
    // nothing.
    const cHandle handle(object);
    if (instance->GetRelationshipHandle(set, entry) != handle)
        instance->SetRelationshipHandle(set, entry, handle);
}
