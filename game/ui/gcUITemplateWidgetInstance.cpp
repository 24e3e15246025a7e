#include "game/ui/gcUITemplateWidgetInstance.h"

#include "game/script/gcEventParams.h"
#include "game/ui/gcUITemplateInstance.h"

C_REFLECTED_TYPE(gcUITemplateWidgetInstance, "UI Template Widget Instance", 0x8CCAB06D,
                 &gcUITemplateWidgetInstance::New, nullptr, nullptr, 0)

void gcUITemplateWidgetInstance::SetShownInstance(gcUITemplateInstance* instance)
{
    m_shown = instance;
    if (instance)
        instance->SetOwner(this);
}

float gcUITemplateWidgetInstance::Send(const cEnumerationValue& message, const gcEventParams& params,
                                       const gcEventStackData& stackData)
{
    if (!m_shown)
        return 0.0f;
    gcEventParams shown = params;
    shown.m_pObjects[0] = m_shown;
    return m_shown->Send(message, shown, stackData);
}
