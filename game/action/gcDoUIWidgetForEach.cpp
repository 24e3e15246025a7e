/*
 * Runs the body for the direct children of a widget, working from a list gathered beforehand.
 * Evaluate copies the child ring into a local array, then passes the children to a gcLoop, which
 * runs the body and tells whether to go on.
 */
#include "game/action/gcDoUIWidgetForEach.h"

#include "game/action/gcUIWidgetField.h"
#include "game/script/gcEvent.h"
#include "game/ui/gcUIWidgetInstance.h"

C_REFLECTED_TYPE(gcDoUIWidgetForEach, "UI For Each Widget in Group", 0x1D2, &gcDoUIWidgetForEach::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember gcDoUIWidgetForEach::s_members[] = {
    gcUIWidgetField::OldForm<&gcDoUIWidgetForEach::m_widget>(),
    gcNodeField<&gcDoUIWidgetForEach::m_widget>(2),
    gcNodeField<&gcDoUIWidgetForEach::m_body>(),
};
constinit const gcNodeDescription gcDoUIWidgetForEach::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoUIWidgetForEach, gcAction)

float gcDoUIWidgetForEach::Evaluate() const
{
    gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    // Without a running frame there is nowhere to put the loop object, so this is checked before
    // any loop is set up.
    if (!widget || !gcEvent::GetCurStackData())
        return 0.0f;
    gcUIWidgetInstance* children[kMaxChildren];
    int count = 0;
    gcUIWidgetInstance* first = widget->GetFirstChild();
    // The ring leads back to its first child, so meeting that child again ends the walk; an only
    // child that links to itself gives a count of 1. With 300 children the count limit stops it
    // after 256.
    for (gcUIWidgetInstance* child = first; child && count < kMaxChildren;)
    {
        children[count++] = child;
        child = child->GetNextSibling();
        if (child == first)
            break;
    }
    if (count == 0)
        return 0.0f;
    gcEvent::gcLoop loop;
    for (int i = 0; i < count; ++i)
    {
        if (children[i]->GetParent() != widget)
            continue;
        // A false answer from Pass ends the whole walk, not just this child's turn.
        if (!loop.Pass(children[i], m_body))
            break;
    }
    return loop.GetResult();
}
