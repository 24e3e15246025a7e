/*
 * Turns one widget flag into a number on reading and passes a yes or no to the widget on writing,
 * looking the widget up on each call.
 */
#include "game/value/gcValUIEnabled.h"

#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcUIWidgetInstance.h"

C_REFLECTED_TYPE(gcValUIEnabled, "UI Enabled", 0x93, &gcValUIEnabled::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIEnabled::s_members[] = {
    gcUIWidgetField::OldForm<&gcValUIEnabled::m_widget>(2, 2),
    gcNodeField<&gcValUIEnabled::m_widget>(3),
};
constinit const gcNodeDescription gcValUIEnabled::s_frame = gcNodeDescribe(gcNodeVersions(2, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValUIEnabled, gcLValue)

float gcValUIEnabled::Evaluate() const
{
    const gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    // This flag also depends on the ancestors, so after Set(1) the value can still read 0.0 while
    // a parent is disabled.
    return widget && (widget->GetFlags() & gcUIWidgetInstance::kFlagEnabled) ? 1.0f : 0.0f;
}

void gcValUIEnabled::Set(float value)
{
    if (gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true))
        widget->Enable(value != 0.0f, false);
}
