/*
 * Tests one flag of the widget found through the reference, so a read sees the state the widget
 * holds at that moment and nothing is remembered between reads.
 */
#include "game/value/gcValUIMouseOver.h"

#include "game/ui/gcUIWidgetInstance.h"

C_REFLECTED_TYPE(gcValUIMouseOver, "UI MouseOver", 0x50C2D799, &gcValUIMouseOver::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIMouseOver::s_members[] = {
    gcNodeField<&gcValUIMouseOver::m_widget>(),
};
constinit const gcNodeDescription gcValUIMouseOver::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValUIMouseOver, gcValue)

float gcValUIMouseOver::Evaluate() const
{
    const gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    return widget && (widget->GetFlags() & gcUIWidgetInstance::kFlagPointerOver) ? 1.0f : 0.0f;
}
