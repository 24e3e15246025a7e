/*
 * Reports a widget's own size or the extent of its bounds, and lets only the former be written. A
 * read first brings the layout up to date, then picks by mode; a write replaces one dimension and
 * keeps the other.
 */
#include "game/value/gcValUISize.h"

#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "math/mBox.h"
#include "math/mVec2.h"

C_REFLECTED_TYPE(gcValUISize, "UI Size", 0x92, &gcValUISize::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUISize::s_members[] = {
    gcNodeField<&gcValUISize::m_widget>(),
    gcNodeField<&gcValUISize::m_nMode>(),
};
constinit const gcNodeDescription gcValUISize::s_frame = gcNodeDescribe(gcNodeVersions(3, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValUISize, gcLValue)

float gcValUISize::Evaluate() const
{
    gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    if (!widget)
        return 0.0f;
    if (gcUITemplateInstance* instance = widget->GetTemplateInstance())
        instance->UpdateSize();
    switch (m_nMode)
    {
    case kWidth:
        return widget->GetLocalSize().x;
    case kHeight:
        return widget->GetLocalSize().y;
    case kBoundsWidth:
    case kBoundsHeight:
    {
        const mBox& bounds = widget->GetBounds();
        // Without this test, inverted bounds would give a negative extent: minimum 1 and maximum
        // -1 would read -2.
        if (bounds.IsEmpty())
            return 0.0f;
        // Height is measured along z here, while the local size is a two-component vector with its
        // height in y.
        return m_nMode == kBoundsWidth ? bounds.max.x - bounds.min.x : bounds.max.z - bounds.min.z;
    }
    default:
        return 0.0f;
    }
}

void gcValUISize::Set(float value)
{
    gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    if (!widget)
        return;
    // The setter takes both dimensions, so with a size of (100, 40) writing 60 as width passes
    // (60, 40). The bounds modes match neither test and fall through unchanged.
    if (m_nMode == kWidth)
        widget->SetLocalSize(mVec2(value, widget->GetLocalSize().y));
    else if (m_nMode == kHeight)
        widget->SetLocalSize(mVec2(widget->GetLocalSize().x, value));
}
