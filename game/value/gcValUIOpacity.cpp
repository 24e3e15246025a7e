/*
 * Passes a widget's opacity through unchanged in both directions, leaving range handling to the
 * widget and looking it up on each call.
 */
#include "game/value/gcValUIOpacity.h"

#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcUIWidgetInstance.h"

C_REFLECTED_TYPE(gcValUIOpacity, "UI Opacity", 0x95, &gcValUIOpacity::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIOpacity::s_members[] = {
    gcUIWidgetField::OldForm<&gcValUIOpacity::m_widget>(2, 2),
    gcNodeField<&gcValUIOpacity::m_widget>(3),
};
constinit const gcNodeDescription gcValUIOpacity::s_frame = gcNodeDescribe(gcNodeVersions(2, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValUIOpacity, gcLValue)

float gcValUIOpacity::Evaluate() const
{
    const gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    // After a write outside the range this reads the clamped result: Set(1.5) is followed by 1.0,
    // Set(-2) by 0.0.
    return widget ? widget->GetOpacity() : 0.0f;
}

void gcValUIOpacity::Set(float value)
{
    // The widget clamps, and marks its state only for a new opacity.
    if (gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true))
        widget->SetOpacity(value);
}
