#include "game/ui/gcUIWidgetInstance.h"

#include "game/ui/gcUIDialogInstance.h"

C_REFLECTED_TYPE(gcUIWidgetInstance, "UI Widget Instance", 0x1EC64893, nullptr, nullptr, nullptr, 0)

gcUIWidgetInstance* gcUIWidgetInstance::GetParent() const
{
    cBase* owner = GetOwner();
    return owner && owner->IsA(gcUIWidgetInstance::Type()) ? static_cast<gcUIWidgetInstance*>(owner) : nullptr;
}

gcUIDialogInstance* gcUIWidgetInstance::GetDialog() const
{
    return m_instance && m_instance->IsA(gcUIDialogInstance::Type()) ? static_cast<gcUIDialogInstance*>(m_instance)
                                                                      : nullptr;
}

void gcUIWidgetInstance::AddChild(gcUIWidgetInstance* child)
{
    child->SetOwner(this);
    if (!m_firstChild)
    {
        m_firstChild = child->m_prev = child->m_next = child;
        return;
    }
    gcUIWidgetInstance* last = m_firstChild->m_prev;
    child->m_prev = last;
    child->m_next = m_firstChild;
    last->m_next = child;
    m_firstChild->m_prev = child;
}
