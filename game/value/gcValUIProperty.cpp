/*
 * Reaches a named property in steps: widget, embedded instance, that instance's template, then the
 * property. Evaluate and Set share this walk through Find and differ only in the final call. The
 * property comes from the template while its value belongs to the instance, so Find hands back
 * both.
 */
#include "game/value/gcValUIProperty.h"

#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"

C_REFLECTED_TYPE(gcValUIProperty, "UI Property", 0x2DF, &gcValUIProperty::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIProperty::s_members[] = {
    gcNodeField<&gcValUIProperty::m_widget>(),
    gcNodeField<&gcValUIProperty::m_name>(),
};
constinit const gcNodeDescription gcValUIProperty::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValUIProperty, gcLValue)

const gcUIProperty* gcValUIProperty::Find(gcUITemplateInstance*& instance) const
{
    const auto* host =
        static_cast<const gcUITemplateWidgetInstance*>(m_widget.Get(gcUITemplateWidgetInstance::Type(), true));
    // The out parameter is written on every path, and may be non-null even when Find returns null;
    // callers must test the returned property.
    instance = host ? host->GetEmbeddedInstance() : nullptr;
    const gcUITemplate* source = instance ? instance->GetTemplate().Get() : nullptr;
    if (!source)
        return nullptr;
    cEnumerationValue name;
    m_name.Get(&name);
    // The name is resolved on each lookup, so no property pointer is cached.
    return source->FindProperty(name);
}

float gcValUIProperty::Evaluate() const
{
    gcUITemplateInstance* instance = nullptr;
    const gcUIProperty* property = Find(instance);
    return property ? property->GetFloat(instance) : 0.0f;
}

void gcValUIProperty::Set(float value)
{
    gcUITemplateInstance* instance = nullptr;
    if (const gcUIProperty* property = Find(instance))
        property->SetFloat(instance, value);
}
