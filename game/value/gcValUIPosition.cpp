/*
 * Maps one mode number to one component of a widget's placement, scrolling or draw order. Both
 * methods resolve the widget first and then switch on the mode. A read refreshes the layout
 * beforehand, while a write goes straight to the widget's setters. The two switches are kept by
 * hand, so a new settable mode needs a case in each.
 */
#include "game/value/gcValUIPosition.h"

#include "core/cSaturate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "math/mOCS.h"
#include "math/mVec2.h"

C_REFLECTED_TYPE(gcValUIPosition, "UI Position", 0x91, &gcValUIPosition::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIPosition::s_members[] = {
    gcNodeField<&gcValUIPosition::m_widget>(),
    gcNodeField<&gcValUIPosition::m_nMode>(),
};
constinit const gcNodeDescription gcValUIPosition::s_frame = gcNodeDescribe(gcNodeVersions(3, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValUIPosition, gcLValue)

float gcValUIPosition::Evaluate() const
{
    gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    if (!widget)
        return 0.0f;
    // The refresh must come before the switch, or positions could be read from an outdated layout.
    // It makes a read able to change the instance even though Evaluate is const, hence the
    // non-const widget pointer. A widget without an instance is read as it stands.
    if (gcUITemplateInstance* instance = widget->GetTemplateInstance())
        instance->UpdateSize();
    switch (m_nMode)
    {
    case kPositionX:
        return widget->GetPosition().x;
    case kPositionZ:
        return widget->GetPosition().z;
    case kPositionY:
        return widget->GetPosition().y;
    case kWorldX:
        return widget->GetLocalToWorld().position.x;
    case kWorldZ:
        return widget->GetLocalToWorld().position.z;
    case kWorldY:
        return widget->GetLocalToWorld().position.y;
    case kScrollX:
        return widget->GetScrollPos().x;
    case kScrollY:
        return widget->GetScrollPos().y;
    case kDrawOrder:
        return static_cast<float>(widget->GetDrawOrder());
    case kDrawOffsetX:
        return widget->GetDrawOffset().x;
    case kDrawOffsetZ:
        return widget->GetDrawOffset().z;
    case kDrawOffsetY:
        return widget->GetDrawOffset().y;
    default:
        return 0.0f;
    }
}

void gcValUIPosition::Set(float value)
{
    gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    if (!widget)
        return;
    switch (m_nMode)
    {
    case kPositionX:
        widget->SetPositionX(value);
        break;
    case kPositionZ:
        widget->SetPositionZ(value);
        break;
    case kPositionY:
        widget->SetPositionY(value);
        break;
    case kScrollX:
        // The setter takes both axes at once, so the other one is read back and kept: with a
        // scroll position of (10, 20), writing 5 here passes (5, 20).
        widget->SetScrollPos(mVec2(value, widget->GetScrollPos().y));
        break;
    case kScrollY:
        widget->SetScrollPos(mVec2(widget->GetScrollPos().x, value));
        break;
    case kDrawOrder:
        // Fractions are dropped, so 2.9 gives order 2 and -1.5 gives -1.
        widget->SetDrawOrder(cFloatToInt(value));
        break;
    case kDrawOffsetX:
        widget->SetDrawOffsetX(value);
        break;
    case kDrawOffsetZ:
        widget->SetDrawOffsetZ(value);
        break;
    case kDrawOffsetY:
        widget->SetDrawOffsetY(value);
        break;
    default:
        // World positions are read only; other modes hold nothing.
        break;
    }
}
