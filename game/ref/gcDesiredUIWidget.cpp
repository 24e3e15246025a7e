/*
 * Joins a widget selection with the instance selection it may need. Get resolves the instance
 * first and hands it to the widget selection, and GetObject is the same lookup for the base widget
 * type. GetTemplate goes by the instance selection and falls back on the widget. GetText prints
 * the stored selections and does not resolve a live widget.
 */
#include "game/ref/gcDesiredUIWidget.h"

#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "core/dcast.h"
#include "game/ref/gcDesiredObjectHelper.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUIWidget.h"
#include "game/ui/gcUIWidgetInstance.h"

C_REFLECTED_TYPE(gcDesiredUIWidget, "Desired UIWidget", 0x1E9, &gcDesiredUIWidget::New, nullptr, nullptr, 0)

gcDesiredUIWidget& gcDesiredUIWidget::operator=(const gcDesiredUIWidget& other)
{
    if (&other == this)
        return *this;
    AssignBase(other);
    m_widget = other.m_widget;
    m_instance = other.m_instance;
    return *this;
}

void gcDesiredUIWidget::AssignCopy(const cBase* source)
{
    // A null source or one of another type leaves this reference as it was.
    if (source && source->IsA(gcDesiredUIWidget::Type()))
        *this = *static_cast<const gcDesiredUIWidget*>(source);
}

bool gcDesiredUIWidget::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2, true);
    const uint32_t version = block.GetVersion();
    if (!ReadBaseIn(block, file, pool, version == 1 || version == 2))
        return false;
    // A version 1 block carries no instance selection, so m_instance keeps the value it had before
    // the read.
    if (!m_widget.Read(block) || (version == 2 && !m_instance.Read(block)))
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcDesiredUIWidget::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                        unsigned pass)
{
    gcDesiredObject::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_widget.m_template.Get(), mark, this, callback, user, pass);
}

gcUIWidgetInstance* gcDesiredUIWidget::Get(const cType* type, bool flag) const
{
    // The instance matters only to a named widget; for a frame source the selection is not
    // resolved and null is passed on.
    gcUITemplateInstance* instance =
        m_widget.m_source == gcDesiredObjectHelper::kExplicit ? m_instance.Get(flag) : nullptr;
    return m_widget.Get(instance, type, flag);
}

cBase* gcDesiredUIWidget::GetObject(bool flag) const
{
    return Get(gcUIWidgetInstance::Type(), flag);
}

const cType* gcDesiredUIWidget::GetDesiredType() const
{
    return gcUIWidgetInstance::Type();
}

gcUITemplateInstance* gcDesiredUIWidget::GetTemplate(bool flag) const
{
    if (gcUITemplateInstance* instance = m_instance.Get(flag))
        return instance;
    // With a null instance a named widget cannot be found, so this fallback gives a result only
    // for frame sources.
    const gcUIWidgetInstance* widget = m_widget.Get(nullptr, gcUIWidgetInstance::Type(), flag);
    return widget ? widget->GetTemplateInstance() : nullptr;
}

// Every piece is appended, so out must hold a terminated string on entry. An explicit instance
// "Hud" with parent 1, template "Menu" and widget "Ok" gives "Hud.Parent.Menu.Ok"; with relation 1
// the widget's name is left out and the end becomes "Menu.<Parent>".
void gcDesiredUIWidget::GetText(char* out, int capacity) const
{
    char name[cHandle::kNameCapacity];
    if (m_widget.m_source == gcDesiredObjectHelper::kExplicit)
    {
        if (m_instance.m_source == gcDesiredObjectHelper::kExplicit)
        {
            m_instance.m_explicit.GetName(name);
            cStrCat(out, name, capacity);
        }
        else
            cStrCat(out, gcDesiredObjectHelper::GetPrimaryText(static_cast<gcDesiredObjectHelper::gcPrimary>(
                                                                    m_instance.m_source),
                                                                this),
                    capacity);
        if (m_instance.m_parent != 0)
            cStrAppend(out, capacity, ".%s", m_instance.m_parent == 1 ? "Parent" : "???");
        cStrCat(out, ".", capacity);
        m_widget.m_template.GetName(name);
        cStrCat(out, name, capacity);
        const gcUITemplate* named = dcast<const gcUITemplate*>(m_widget.m_template.Get());
        // If the template does not resolve, the text stops after the handle's name, as there is
        // nothing to look the widget up in.
        if (m_widget.m_relation == 0 && named)
        {
            const gcUIWidget* widget = named->FindWidget(m_widget.m_widget);
            // Zero is tested before the lookup result, so "no widget chosen" reads differently
            // from "widget not found". An unnamed widget shows the low 16 bits of its sub-handle:
            // 0x00010005 gives ".<5>".
            if (m_widget.m_widget == 0)
                cStrCat(out, ".<none>", capacity);
            else if (!widget)
                cStrCat(out, ".???", capacity);
            else if (widget->GetName() && widget->GetName()[0])
                cStrAppend(out, capacity, ".%s", widget->GetName());
            else
                cStrAppend(out, capacity, ".<%i>", static_cast<int>(m_widget.m_widget & 0xFFFFu));
        }
    }
    else
        cStrCat(out, gcDesiredObjectHelper::GetPrimaryText(static_cast<gcDesiredObjectHelper::gcPrimary>(
                                                                m_widget.m_source),
                                                            this),
                capacity);
    // This also runs for an explicit source, although Get finds no widget when such a source has a
    // relation.
    if (m_widget.m_relation != 0)
        cStrAppend(out, capacity, ".%s", gcDesiredUIWidgetHelper::GetRelationText(m_widget.m_relation));
}
