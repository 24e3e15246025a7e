#pragma once
// The settable script value of a widget's focus. With focusable set it
// reads and sets whether the widget may take the focus (flag 0x10); else it
// reads whether the widget has the focus (flag 0x20), and a write asks the
// widget's dialog to focus it (v not 0, a NaN counting as not 0; the dialog
// refuses a widget that is not focusable, enabled and visible) or, for 0,
// clears the dialog's focus only when this widget has it. A widget shown in
// no dialog is read but never focused. No widget: 0.0, and a write does
// nothing.
//
// Stored form: class-block version 1: the widget reference, then the
// focusable flag (one byte, any non-zero byte true).
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValUIFocus : public gcLValue
{
    C_REFLECTED_CLASS(gcValUIFocus, gcLValue)
    GC_NODE_FRAME(gcValUIFocus)
public:
    explicit gcValUIFocus(cBase* owner = nullptr) : gcLValue(owner), m_widget(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }
    bool IsFocusable() const { return m_bFocusable; }
    void SetFocusable(bool focusable) { m_bFocusable = focusable; }

private:
    gcDesiredUIWidget m_widget;
    bool m_bFocusable = false;
};
