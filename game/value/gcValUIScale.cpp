/*
 * Selects one of six scale components by a flat mode number, the scale first and the draw scale
 * after it. Reads index the widget's vectors directly, whereas writes go through SetComponent so
 * that the widget can mark what has changed.
 */
#include "game/value/gcValUIScale.h"

#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUIWidgetInstance.h"

C_REFLECTED_TYPE(gcValUIScale, "UI Scale", 0x64CAFE43, &gcValUIScale::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIScale::s_members[] = {
    gcNodeField<&gcValUIScale::m_widget>(),
    gcNodeField<&gcValUIScale::m_nMode>(),
};
constinit const gcNodeDescription gcValUIScale::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValUIScale, gcLValue)

float gcValUIScale::Evaluate() const
{
    gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    if (!widget)
        return 0.0f;
    // Runs before the components are read, so that they reflect the current layout; Set does
    // without it.
    if (gcUITemplateInstance* instance = widget->GetTemplateInstance())
        instance->UpdateSize();
    if (m_nMode >= 0 && m_nMode < 3)
        return widget->GetScale()[m_nMode];
    // Modes 3 to 5 shift down to 0..2, so mode 5 reads the draw scale's z. The range checks keep a
    // mode such as -1 or 6 from indexing past the vector.
    if (m_nMode >= 3 && m_nMode < 6)
        return widget->GetDrawScale()[m_nMode - 3];
    return 0.0f;
}

void gcValUIScale::Set(float value)
{
    gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    if (!widget)
        return;
    // The widget stores only a changed component and marks the transform
    // (and, for the scale, the size).
    if (m_nMode >= 0 && m_nMode < 3)
        widget->SetComponent(gcUIWidgetInstance::kScale, m_nMode, value);
    else if (m_nMode >= 3 && m_nMode < 6)
        widget->SetComponent(gcUIWidgetInstance::kDrawScale, m_nMode - 3, value);
}
