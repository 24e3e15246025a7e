/*
 * Reaches a property inside the template instance that a template widget embeds, and gets or sets
 * the object it holds. Get and Set both start with GetTemplateInstanceAndProperty, which goes from
 * the widget reference to the embedded instance and then to the named property of its template. It
 * gives instance and property together or neither. The result is not kept here, so each call
 * resolves the path afresh.
 */
#include "game/ui/gcUIPropertyObjectRelationship.h"

#include "core/cObject.h"
#include "game/script/gcReadBlockOf.h"
#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"

C_REFLECTED_TYPE(gcUIPropertyObjectRelationship, "UIProperty Relationship", 0x55D40D7C,
                 &gcUIPropertyObjectRelationship::New, nullptr, nullptr, 0)

bool gcUIPropertyObjectRelationship::Read(cFile& file, cMemPool*)
{
    // Once the relationship's block reads, the members' results do not
    // count. Read aside: a block that fails changes nothing.
    return ReadWhole(file, [](gcObjectRelationship& scratch, cFile& f, cMemPool* pool) {
        // The scratch object comes in as the base type. The cast relies on ReadWhole making it of
        // this class.
        auto& into = static_cast<gcUIPropertyObjectRelationship&>(scratch);
        return gcReadBlockOf(f, 1, [&](cReadBlock&) {
            // The qualified name matters: a plain Read would dispatch back to this class's
            // override and recurse.
            if (!into.gcObjectRelationship::Read(f, pool))
                return false;
            into.m_widget.Read(f, pool);
            into.m_property.Read(f, pool);
            return true;
        });
    });
}

void gcUIPropertyObjectRelationship::AssignCopy(const cBase* source)
{
    if (!source || source == this || source->GetType() != GetType())
        return;
    gcObjectRelationship::AssignCopy(source);
    const gcUIPropertyObjectRelationship& other = *static_cast<const gcUIPropertyObjectRelationship*>(source);
    m_widget = other.m_widget;
    m_property = other.m_property;
}

void gcUIPropertyObjectRelationship::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                     unsigned pass)
{
    gcObjectRelationship::VisitReferences(mark, from, callback, user, pass);
    // The two members are reported by their own addresses, as objects held by this one, not as the
    // widget or name they resolve to.
    cObject::VisitReference(&m_widget, mark, this, callback, user, pass);
    cObject::VisitReference(&m_property, mark, this, callback, user, pass);
}

gcUITemplateInstance* gcUIPropertyObjectRelationship::GetTemplateInstanceAndProperty(
    const gcUIProperty** property) const
{
    const gcUIProperty* found = nullptr;
    gcUITemplateInstance* instance = nullptr;
    const gcUIWidgetInstance* widget = m_widget.Get(gcUITemplateWidgetInstance::Type(), true);
    // The cast below rests on this test. No widget, or one of another kind, leaves both results
    // null.
    if (widget && widget->IsA(gcUITemplateWidgetInstance::Type()))
    {
        instance = static_cast<const gcUITemplateWidgetInstance*>(widget)->GetEmbeddedInstance();
        const gcUITemplate* embedded = instance ? instance->GetTemplate().Get() : nullptr;
        if (embedded)
        {
            cEnumerationValue name;
            m_property.Get(&name);
            found = embedded->FindProperty(name);
        }
    }
    // The caller may pass null if the property is of no interest. Otherwise *property is written
    // on success and failure alike.
    if (property)
        *property = found;
    return found ? instance : nullptr;
}

cObject* gcUIPropertyObjectRelationship::Get(bool, const cType* type) const
{
    const gcUIProperty* property = nullptr;
    const gcUITemplateInstance* instance = GetTemplateInstanceAndProperty(&property);
    // A non-null instance implies a non-null property, so the property needs no test of its own. A
    // null type gives null instead of matching any object.
    if (!instance || !type)
        return nullptr;
    cObject* object = property->GetHandle(instance).Get();
    return object && object->IsA(type) ? object : nullptr;
}

void gcUIPropertyObjectRelationship::Set(cObject* object) const
{
    const gcUIProperty* property = nullptr;
    gcUITemplateInstance* instance = GetTemplateInstanceAndProperty(&property);
    if (instance)
        property->SetHandle(instance, cHandle(object));
}
