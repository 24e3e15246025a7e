/*
 * Looks up a UI property through a widget reference and an enumeration key, and forwards text
 * reads and writes to it. Find does the lookup for both getters and both setters and delivers two
 * results: the property, which comes from the template, and the template instance, which is passed
 * along with each call. Nothing is kept between calls, so a change of widget, instance or template
 * takes effect at the next one.
 */
#include "game/ref/gcUIPropertyString.h"

#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"

C_REFLECTED_TYPE(gcUIPropertyString, "UI Property String", 0x23CD4D67, &gcUIPropertyString::New, nullptr, nullptr,
                 0)

bool gcUIPropertyString::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1,
                    [&](cReadBlock&, uint32_t) { return m_widget.Read(file, pool) && m_property.Read(file, pool); });
}

void gcUIPropertyString::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcUIPropertyString* other = static_cast<const gcUIPropertyString*>(source);
    m_widget = other->m_widget;
    m_property = other->m_property;
}

void gcUIPropertyString::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                         unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    m_property.VisitReferences(mark, this, callback, user, pass);
}

void gcUIPropertyString::GetName(char* out) const
{
    // Emptied first, so the result replaces what out held. The entry's name goes through its own
    // buffer and is then appended within the capacity of out.
    out[0] = '\0';
    m_widget.GetText(out, kNameCapacity);
    char name[kNameCapacity];
    m_property.GetName(name, kNameCapacity, false);
    cStrAppend(out, kNameCapacity, ".%s", name);
}

const gcUIProperty* gcUIPropertyString::Find(gcUITemplateInstance** instance) const
{
    // The type passed to Get asks for a template widget, which is what the cast relies on.
    const gcUITemplateWidgetInstance* widget =
        static_cast<const gcUITemplateWidgetInstance*>(m_widget.Get(gcUITemplateWidgetInstance::Type(), false));
    *instance = widget ? widget->GetEmbeddedInstance() : nullptr;
    const gcUITemplate* shown = *instance ? (*instance)->GetTemplate().Get() : nullptr;
    if (!shown)
        return nullptr;
    cEnumerationValue key;
    m_property.Get(&key);
    return shown->FindProperty(key);
}

void gcUIPropertyString::Get(char16_t* buffer, int length) const
{
    gcUITemplateInstance* instance = nullptr;
    if (const gcUIProperty* property = Find(&instance))
        property->GetString(instance, buffer, length);
    else
        cStrCopy(buffer, u"", length);
}

bool gcUIPropertyString::Get(gcStringTableEntry* entry) const
{
    gcUITemplateInstance* instance = nullptr;
    if (const gcUIProperty* property = Find(&instance))
        return property->GetString(instance, entry);
    // The entry may be null on this path; with a property the pointer is handed on as it is.
    if (entry)
        *entry = gcStringTableEntry();
    return true;
}

// Const because the text goes to the property with its instance; the two references held here do
// not change.
void gcUIPropertyString::Set(const char16_t* text) const
{
    gcUITemplateInstance* instance = nullptr;
    if (const gcUIProperty* property = Find(&instance))
        property->SetString(instance, text);
}

void gcUIPropertyString::Set(const gcStringValue* source) const
{
    gcUITemplateInstance* instance = nullptr;
    // The source is passed on as an object, not as text taken from it here, so the property
    // decides how to use it.
    if (const gcUIProperty* property = Find(&instance))
        property->SetString(instance, source);
}
