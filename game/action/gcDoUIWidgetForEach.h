#pragma once
// Runs a nested list once for each direct child of a widget, each as the
// frame's loop object, in the order of the widget's child ring. The
// children are gathered before the first run (at most kMaxChildren, the
// first ones in ring order), and a child is visited only while it is still
// a child of the widget when its turn comes, so a body may detach, close or
// add children without the walk losing its way. Break, continue and return
// follow the loop rules of the frame (gcEvent::gcLoop).
//
// Version-1 blocks hold the old form of the widget reference (see
// gcUIWidgetField.h).
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcAction.h"
#include "game/script/gcExpressionList.h"
#include "game/script/gcNodeFrame.h"

class gcDoUIWidgetForEach : public gcAction
{
    C_REFLECTED_CLASS(gcDoUIWidgetForEach, gcAction)
    GC_NODE_FRAME(gcDoUIWidgetForEach)
public:
    // The most children one evaluation visits.
    static constexpr int kMaxChildren = 256;

    explicit gcDoUIWidgetForEach(cBase* owner = nullptr) : gcAction(owner), m_widget(this), m_body(this) {}

    // The body's value after its last run; 0.0 without a widget, children
    // or a running frame. The loop object is put back afterwards.
    float Evaluate() const override;

    gcDesiredUIWidget& GetWidget() { return m_widget; }
    gcExpressionList& GetBody() { return m_body; }

private:
    gcDesiredUIWidget m_widget;
    gcExpressionList m_body;
};
