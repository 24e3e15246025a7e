#include "game/ui/gcUITemplateInstance.h"

#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUIWidgetInstance.h"

#include <algorithm>

C_REFLECTED_TYPE(gcUITemplateInstance, "UI Template Instance", 0x7ABC85D2, &gcUITemplateInstance::New, nullptr,
                 nullptr, 0)

void gcUITemplateInstance::SetTemplate(const gcUITemplate* source)
{
    m_template = cHandleT<gcUITemplate>(source);
}

gcUIWidgetInstance* gcUITemplateInstance::GetWidget(uint32_t subHandle) const
{
    if (subHandle == gcUITemplate::kRootWidget)
        return m_root;
    const size_t slot = subHandle & 0xFFFFu;
    gcUIWidgetInstance* widget = slot < m_widgets.size() ? m_widgets[slot] : nullptr;
    return widget && widget->GetSubHandle() == subHandle ? widget : nullptr;
}

cObject* gcUITemplateInstance::GetRelated(int set, int slot) const
{
    if (set >= 0 && static_cast<size_t>(set) < m_relationships.size() && slot >= 0 &&
        static_cast<size_t>(slot) < m_relationships[set].size())
        if (cObject* own = m_relationships[set][slot].Get())
            return own;
    const gcUITemplate* source = m_template.Get();
    return source ? source->GetRelationship(set, slot) : nullptr;
}

cObject* gcUITemplateInstance::GetRelationship(const cEnumerationValue& value, bool) const
{
    const gcUITemplate* source = m_template.Get();
    if (!source || !value.GetSubObject(0))
        return nullptr;
    const int set = source->FindRelationshipSetIndex(value.GetOwnerHandle());
    return set < 0 ? nullptr : GetRelated(set, value.GetSubHandle().GetIndex());
}

int gcUITemplateInstance::GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const
{
    const gcUITemplate* source = m_template.Get();
    const int set = source ? source->FindRelationshipSetIndex(enumeration) : -1;
    if (set < 0 || !out)
        return 0;
    const int own = set < static_cast<int>(m_relationships.size()) ? static_cast<int>(m_relationships[set].size()) : 0;
    const int slots = std::max(own, source->GetRelationshipCount(set));
    int written = 0;
    for (int slot = 0; slot < slots && written < max; ++slot)
        if (cObject* object = GetRelated(set, slot))
            out[written++] = object;
    return written;
}

void gcUITemplateInstance::SetRelationship(int set, int slot, const cObject* object)
{
    if (set < 0 || slot < 0)
        return;
    if (m_relationships.size() <= static_cast<size_t>(set))
        m_relationships.resize(set + 1);
    if (m_relationships[set].size() <= static_cast<size_t>(slot))
        m_relationships[set].resize(slot + 1);
    m_relationships[set][slot] = cHandle(object);
}
