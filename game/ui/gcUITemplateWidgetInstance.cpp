#include "game/ui/gcUITemplateWidgetInstance.h"

#include "game/ui/gcUITemplateInstance.h"

C_REFLECTED_TYPE(gcUITemplateWidgetInstance, "UI Template Widget Instance", 0x8CCAB06D,
                 &gcUITemplateWidgetInstance::New, nullptr, nullptr, 0)

void gcUITemplateWidgetInstance::SetShownInstance(gcUITemplateInstance* instance)
{
    m_shown = instance;
    if (instance)
        instance->SetOwner(this);
}
