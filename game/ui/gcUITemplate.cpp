#include "game/ui/gcUITemplate.h"

#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUIWidget.h"

C_REFLECTED_TYPE(gcUITemplate, "UI Template", 0xB48D79DF, &gcUITemplate::New, "UITemplates", "ui", 5)

gcUIWidget* gcUITemplate::FindWidget(uint32_t subHandle) const
{
    if (subHandle == kRootWidget)
        return m_root;
    if (subHandle == 0)
        return nullptr;
    const size_t slot = subHandle & 0xFFFFu;
    gcUIWidget* widget = slot < m_widgets.size() ? m_widgets[slot] : nullptr;
    return widget && widget->GetSubHandle() == subHandle ? widget : nullptr;
}

int gcUITemplate::FindRelationshipSetIndex(cHandleT<cEnumeration> enumeration) const
{
    for (size_t i = 0; i < m_sets.size(); ++i)
        if (m_sets[i].m_enumeration == enumeration)
            return static_cast<int>(i);
    return -1;
}

gcUIProperty* gcUITemplate::FindProperty(const cEnumerationValue& key) const
{
    for (gcUIProperty* property : m_properties)
        if (property && property->GetKey() == key)
            return property;
    return nullptr;
}
