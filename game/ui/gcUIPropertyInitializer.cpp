/*
 * Loads, copies, names and applies the values that a template widget gives to properties of its
 * embedded template. The base holds the key that names the property, and the three concrete kinds
 * add a float, a handle or a string-table entry. Applying a value starts from a template instance:
 * the key is looked up in that instance's template, and the dynamic type of the property found
 * picks the write path. A missing template, a missing property or one of an unsuitable type ends
 * the call quietly, with nothing reported to the caller.
 */
#include "game/ui/gcUIPropertyInitializer.h"

#include "core/cObject.h"
#include "core/cStr.h"
#include "game/ref/gcStringTable.h"
#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITextBoxInstance.h"

#include <cstdio>

// The base passes null where the three kinds pass their New: its value methods are pure virtual,
// so it cannot be created by itself.
C_REFLECTED_TYPE(gcUIPropertyInitializer, "UI Property Initializer", 0x54AF7055, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcUIPropertyInitializerFloat, "UI Property Float Initializer", 0xAD48A8B4,
                 &gcUIPropertyInitializerFloat::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcUIPropertyInitializerHandle, "UI Property Object Initializer", 0x422CD051,
                 &gcUIPropertyInitializerHandle::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcUIPropertyInitializerString, "UI Property Text Initializer", 0x05FD0C0A,
                 &gcUIPropertyInitializerString::New, nullptr, nullptr, 0)

// Base.

void gcUIPropertyInitializer::AssignCopy(const cBase* source)
{
    // Any kind of initializer will do as source here, since just the key is taken. The overrides
    // below ask for an equal type because they also cast to reach the value.
    if (source && source->IsA(gcUIPropertyInitializer::Type()))
        m_key = static_cast<const gcUIPropertyInitializer*>(source)->m_key;
}

const gcUIProperty* gcUIPropertyInitializer::FindProperty(const gcUITemplateInstance* instance) const
{
    // A null instance and a template handle that gives null both end as a null source, so callers
    // have a single null result to test.
    const gcUITemplate* source = instance ? instance->GetTemplate().Get() : nullptr;
    return source ? source->FindProperty(m_key) : nullptr;
}

void gcUIPropertyInitializer::VisitName(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                        unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // The enumeration is reported with this initializer as the referrer, while from belongs to the
    // edge that leads here.
    cObject::VisitReference(m_key.Get(), mark, this, callback, user, pass);
}

// Floats.

bool gcUIPropertyInitializerFloat::Read(cFile& file, cMemPool* pool)
{
    // The value is read into a local and assigned after the whole named block has succeeded, so a
    // failed read keeps the old number.
    float value = 0.0f;
    if (!gcUIProperty::ReadNamedBlock(file, pool, Key(), [&](cReadBlock& block) { return block.Read(value); }))
        return false;
    m_fValue = value;
    return true;
}

void gcUIPropertyInitializerFloat::AssignCopy(const cBase* source)
{
    // The types must be equal, not merely related. A handle or string initializer as source leaves
    // the key as well as the value untouched.
    if (!source || source->GetType() != GetType())
        return;
    gcUIPropertyInitializer::AssignCopy(source);
    m_fValue = static_cast<const gcUIPropertyInitializerFloat*>(source)->m_fValue;
}

void gcUIPropertyInitializerFloat::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                   unsigned pass)
{
    // A float refers to no object, so the key's enumeration is all there is to visit.
    VisitName(mark, from, callback, user, pass);
}

void gcUIPropertyInitializerFloat::GetName(char* out) const
{
    // out must have room for kNameCapacity bytes. 0.5 gives "0.500"; even the largest finite float
    // needs 39 digits, the point and three decimals, so the cut is not reached.
    std::snprintf(out, kNameCapacity, "%.3f", static_cast<double>(m_fValue));
}

void gcUIPropertyInitializerFloat::Set(const void* value)
{
    // The pointer carries no type, so the caller must know the kind and pass a float here. Null
    // leaves the value as it is.
    if (value)
        m_fValue = *static_cast<const float*>(value);
}

void gcUIPropertyInitializerFloat::Get(void* value) const
{
    if (value)
        *static_cast<float*>(value) = m_fValue;
}

void gcUIPropertyInitializerFloat::Set(gcUITemplateInstance* instance) const
{
    const gcUIProperty* property = FindProperty(instance);
    if (!property)
        return;
    if (property->IsA(gcUIPropertyVariable::Type()))
    {
        // A variable lives in the template instance itself, so the value is stored there and no
        // widget is looked up.
        static_cast<const gcUIPropertyVariable*>(property)->Store(instance, m_fValue);
    }
    else if (property->IsA(gcUIPropertyWidget::Type()))
    {
        const gcUIPropertyWidget* widget = static_cast<const gcUIPropertyWidget*>(property);
        // The key type is used twice: it selects the widget to fetch and then the attribute that
        // SetFloat writes on it. With no such widget there is nothing to set.
        if (gcUIWidgetInstance* target = widget->GetWidget(instance, widget->GetKeyType(), false))
            gcUIAnimationTrack::SetFloat(widget->GetKeyType(), target, m_fValue);
    }
}

// Handles.

bool gcUIPropertyInitializerHandle::Read(cFile& file, cMemPool* pool)
{
    cHandle value;
    // The lambda captures pool because reading a handle takes one, unlike the plain float above.
    if (!gcUIProperty::ReadNamedBlock(file, pool, Key(),
                                      [&](cReadBlock& block) { return value.Read(block, pool); }))
        return false;
    m_value = value;
    return true;
}

void gcUIPropertyInitializerHandle::AssignCopy(const cBase* source)
{
    if (!source || source->GetType() != GetType())
        return;
    gcUIPropertyInitializer::AssignCopy(source);
    m_value = static_cast<const gcUIPropertyInitializerHandle*>(source)->m_value;
}

void gcUIPropertyInitializerHandle::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                    unsigned pass)
{
    VisitName(mark, from, callback, user, pass);
    // Besides the key, the object that the value names is reported, so a walk over references also
    // reaches it.
    cObject::VisitReference(m_value.Get(), mark, this, callback, user, pass);
}

void gcUIPropertyInitializerHandle::GetName(char* out) const
{
    // The handle writes its name by its own capacity, which is a separate constant from the room
    // in out. The name is therefore made in a local of the handle's size and then copied under
    // this class's limit.
    char name[cHandle::kNameCapacity];
    m_value.GetName(name);
    cStrCopy(out, name, kNameCapacity);
}

void gcUIPropertyInitializerHandle::Set(const void* value)
{
    if (value)
        m_value = *static_cast<const cHandle*>(value);
}

void gcUIPropertyInitializerHandle::Get(void* value) const
{
    if (value)
        *static_cast<cHandle*>(value) = m_value;
}

void gcUIPropertyInitializerHandle::Set(gcUITemplateInstance* instance) const
{
    const gcUIProperty* property = FindProperty(instance);
    if (!property)
        return;
    // Relationship properties take the place that variables have for floats. A variable property
    // matches neither test and is left alone.
    if (property->IsA(gcUIPropertyRelationship::Type()))
    {
        static_cast<const gcUIPropertyRelationship*>(property)->Store(instance, m_value);
    }
    else if (property->IsA(gcUIPropertyWidget::Type()))
    {
        const gcUIPropertyWidget* widget = static_cast<const gcUIPropertyWidget*>(property);
        // ApplyHandle gets the same key type that chose the widget, so the two must stay in step.
        gcUIPropertyWidget::ApplyHandle(widget->GetKeyType(), widget->GetWidget(instance, widget->GetKeyType(), false),
                                        m_value);
    }
}

// Strings.

bool gcUIPropertyInitializerString::Read(cFile& file, cMemPool* pool)
{
    gcStringTableEntry value;
    if (!gcUIProperty::ReadNamedBlock(file, pool, Key(),
                                      [&](cReadBlock& block) { return value.Read(block, pool); }))
        return false;
    m_value = value;
    return true;
}

void gcUIPropertyInitializerString::AssignCopy(const cBase* source)
{
    if (!source || source->GetType() != GetType())
        return;
    gcUIPropertyInitializer::AssignCopy(source);
    m_value = static_cast<const gcUIPropertyInitializerString*>(source)->m_value;
}

void gcUIPropertyInitializerString::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                    unsigned pass)
{
    VisitName(mark, from, callback, user, pass);
    cObject::VisitReference(m_value.Get(), mark, this, callback, user, pass);
}

void gcUIPropertyInitializerString::GetName(char* out) const
{
    // Room for two names, the table's and the string's, with 8 bytes over for what joins and ends
    // them. The copy into out then cuts the result to kNameCapacity.
    char name[2 * gcString::kNameCapacity + 8];
    m_value.GetName(name, false, true);
    cStrCopy(out, name, kNameCapacity);
}

void gcUIPropertyInitializerString::Set(const void* value)
{
    if (value)
        m_value = *static_cast<const gcStringTableEntry*>(value);
}

void gcUIPropertyInitializerString::Get(void* value) const
{
    if (value)
        *static_cast<gcStringTableEntry*>(value) = m_value;
}

void gcUIPropertyInitializerString::Set(gcUITemplateInstance* instance) const
{
    const gcUIProperty* property = FindProperty(instance);
    if (!property || !property->IsA(gcUIPropertyWidget::Type()))
        return;
    const gcUIPropertyWidget* widget = static_cast<const gcUIPropertyWidget*>(property);
    // This test is what the cast to a text box below rests on, as the widget's own type is not
    // checked there. Letting another key type through would cast some other widget.
    if (widget->GetKeyType() != gcUIAnimationTrack::kText)
        return;
    if (gcUIWidgetInstance* target = widget->GetWidget(instance, widget->GetKeyType(), false))
        static_cast<gcUITextBoxInstance*>(target)->SetText(m_value, 0, -1);
}
