/*
 * Turns a stored selection into a live widget by one of two paths. An explicit source looks its
 * widget up in the instance the caller passes; other sources start from an object of the running
 * frame and then step to a related widget. Both paths end in the same type test in Get.
 */
#include "game/ref/gcDesiredUIWidgetHelper.h"

#include "core/cReadBlock.h"
#include "game/ref/gcDesiredObjectHelper.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"

bool gcDesiredUIWidgetHelper::Read(cReadBlock& block)
{
    cReadBlock nested(block.GetFile(), 2, false);
    int8_t source = 0;
    // This starts at 0 and not at the member's value, so a block below version 2 clears a relation
    // held before.
    int8_t relation = 0;
    bool ok = nested.IsValid();
    if (ok && nested.GetVersion() >= 2)
    {
        unsigned char bytes[2] = {};
        ok = nested.Read(bytes[0]) && nested.Read(bytes[1]);
        source = static_cast<int8_t>(bytes[0]);
        relation = static_cast<int8_t>(bytes[1]);
    }
    else if (ok)
    {
        unsigned int word = 0;
        ok = nested.Read(word);
        source = static_cast<int8_t>(word & 0xFFu);
    }
    cHandle named;
    unsigned int widget = 0;
    ok = ok && named.Read(nested, cMemPool::GetPoolFromPtr(this)) && nested.Read(widget);
    if (!ok)
    {
        nested.Skip();
        return false;
    }
    // All four members are set together, after the last read has succeeded.
    m_source = source;
    m_relation = relation;
    m_template = named;
    m_widget = widget;
    return true;
}

namespace
{
gcUIWidgetInstance* FindNamed(const gcDesiredUIWidgetHelper& selection, gcUITemplateInstance* instance)
{
    // Objects are compared by pointer, so the template handle must resolve, and an instance of
    // another template is turned away before its widgets are searched.
    const cObject* named = selection.m_template.Get();
    if (!named || !instance || instance->GetTemplate().Get() != named || selection.m_widget == 0)
        return nullptr;
    return instance->GetWidget(selection.m_widget);
}

gcUIWidgetInstance* FromFrame(int source)
{
    cBase* start = gcDesiredObjectHelper::GetFrameObject(source);
    if (!start)
        return nullptr;
    if (start->IsA(gcUIWidgetInstance::Type()))
        return static_cast<gcUIWidgetInstance*>(start);
    if (start->IsA(gcUITemplateInstance::Type()))
    {
        // A template instance is not a widget itself; the template widget that owns it stands in
        // for it, and without such an owner there is no result.
        cBase* owner = start->GetOwner();
        if (owner && owner->IsA(gcUITemplateWidgetInstance::Type()))
            return static_cast<gcUITemplateWidgetInstance*>(owner);
    }
    return nullptr;
}

gcUIWidgetInstance* Relate(gcUIWidgetInstance* widget, int relation)
{
    if (!widget)
        return nullptr;
    // Relation 0 and unlisted values such as 9 reach the default and give the widget itself.
    switch (relation)
    {
    case 1:
        return widget->GetParent();
    case 2:
        return nullptr;
    case 3:
    {
        // Goes from the widget to its template instance and on to that instance's owner, with null
        // possible at both steps.
        const gcUITemplateInstance* instance = widget->GetTemplateInstance();
        cBase* owner = instance ? instance->GetOwner() : nullptr;
        return owner && owner->IsA(gcUITemplateWidgetInstance::Type()) ? static_cast<gcUIWidgetInstance*>(owner)
                                                                        : nullptr;
    }
    case 4:
        return widget->GetFirstChild();
    case 5:
        return widget->GetPrevSibling();
    case 6:
        return widget->GetNextSibling();
    default:
        return widget;
    }
}
} // namespace

gcUIWidgetInstance* gcDesiredUIWidgetHelper::Get(gcUITemplateInstance* instance, const cType* type, bool) const
{
    gcUIWidgetInstance* widget = nullptr;
    // An explicit source with a nonzero relation takes neither branch, so the result stays null.
    if (m_source == gcDesiredObjectHelper::kExplicit && m_relation == 0)
        widget = FindNamed(*this, instance);
    else if (m_source != gcDesiredObjectHelper::kExplicit)
        widget = Relate(FromFrame(m_source), m_relation);
    // A null type gives null; it does not mean "any class".
    return widget && type && widget->IsA(type) ? widget : nullptr;
}

const char* gcDesiredUIWidgetHelper::GetRelationText(int relation)
{
    static const char* const texts[] = {"<Self>",       "<Parent>",      "<Template>",   "<Container>",
                                        "<FirstChild>", "<PrevSibling>", "<NextSibling>"};
    // The relation is stored as a signed byte and can be negative: 0xFF becomes -1 and must not
    // index the table.
    return relation >= 0 && relation < 7 ? texts[relation] : "???";
}
