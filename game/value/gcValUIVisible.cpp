/*
 * Maps a widget's visibility to 1.0 or 0.0 for scripts, testing a flag to read and calling Show to
 * write.
 */
#include "game/value/gcValUIVisible.h"

#include "game/action/gcUIWidgetField.h"
#include "game/ui/gcUIWidgetInstance.h"

C_REFLECTED_TYPE(gcValUIVisible, "UI Visible", 0x94, &gcValUIVisible::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIVisible::s_members[] = {
    gcUIWidgetField::OldForm<&gcValUIVisible::m_widget>(2, 2),
    gcNodeField<&gcValUIVisible::m_widget>(3),
};
constinit const gcNodeDescription gcValUIVisible::s_frame = gcNodeDescribe(gcNodeVersions(2, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValUIVisible, gcLValue)

float gcValUIVisible::Evaluate() const
{
    const gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    // The flag reflects the ancestors too, whereas Set changes only the widget's own request, so
    // writing 1 under a hidden parent still reads back 0.0.
    return widget && (widget->GetFlags() & gcUIWidgetInstance::kFlagVisible) ? 1.0f : 0.0f;
}

void gcValUIVisible::Set(float value)
{
    if (gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true))
        widget->Show(value != 0.0f, false);
}
