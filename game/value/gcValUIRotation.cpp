/*
 * Treats the mode as an index into two runs of three angles, the rotation first and the draw
 * rotation after it. Evaluate and Set split the range the same way and must stay in step.
 */
#include "game/value/gcValUIRotation.h"

#include "game/ui/gcUIWidgetInstance.h"

C_REFLECTED_TYPE(gcValUIRotation, "UI Rotation", 0xE180F55C, &gcValUIRotation::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIRotation::s_members[] = {
    gcNodeField<&gcValUIRotation::m_widget>(),
    gcNodeField<&gcValUIRotation::m_nMode>(),
};
constinit const gcNodeDescription gcValUIRotation::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValUIRotation, gcLValue)

float gcValUIRotation::Evaluate() const
{
    const gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    if (!widget)
        return 0.0f;
    // The lower bound matters because the mode is signed and a stored block can hold a negative
    // one.
    if (m_nMode >= 0 && m_nMode < 3)
        return widget->GetRotation()[m_nMode];
    // Subtracting 3 brings the index back to 0..2: mode 4 reads component 1, the pitch.
    if (m_nMode >= 3 && m_nMode < 6)
        return widget->GetDrawRotation()[m_nMode - 3];
    return 0.0f;
}

void gcValUIRotation::Set(float value)
{
    gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    if (!widget)
        return;
    if (m_nMode >= 0 && m_nMode < 3)
        widget->SetComponent(gcUIWidgetInstance::kRotation, m_nMode, value);
    else if (m_nMode >= 3 && m_nMode < 6)
        widget->SetComponent(gcUIWidgetInstance::kDrawRotation, m_nMode - 3, value);
}
