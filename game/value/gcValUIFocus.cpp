/*
 * Serves two states of a widget through one value, with m_bFocusable choosing which. Reads take
 * either state from the widget's flags, but writes part ways: focusability is set on the widget
 * itself, the focus through its dialog.
 */
#include "game/value/gcValUIFocus.h"

#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIWidgetInstance.h"

C_REFLECTED_TYPE(gcValUIFocus, "UI Focus", 0x22AFBA7E, &gcValUIFocus::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUIFocus::s_members[] = {
    gcNodeField<&gcValUIFocus::m_widget>(),
    gcNodeField<&gcValUIFocus::m_bFocusable>(),
};
constinit const gcNodeDescription gcValUIFocus::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValUIFocus, gcLValue)

float gcValUIFocus::Evaluate() const
{
    const gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    if (!widget)
        return 0.0f;
    const uint32_t flag = m_bFocusable ? gcUIWidgetInstance::kFlagFocusable : gcUIWidgetInstance::kFlagFocused;
    return (widget->GetFlags() & flag) ? 1.0f : 0.0f;
}

void gcValUIFocus::Set(float value)
{
    gcUIWidgetInstance* widget = m_widget.Get(gcUIWidgetInstance::Type(), true);
    if (!widget)
        return;
    // This branch returns before the dialog lookup, so focusability can be set on a widget shown
    // in no dialog.
    if (m_bFocusable)
    {
        widget->SetFocusable(value != 0.0f);
        return;
    }
    gcUIDialogInstance* dialog = widget->GetDialog();
    if (!dialog)
        return;
    // Writing 0 to an unfocused widget leaves the focus of another widget alone.
    if (value != 0.0f)
        dialog->FocusWidget(widget);
    else if (dialog->GetFocusedWidget() == widget)
        dialog->FocusWidget(nullptr);
}
