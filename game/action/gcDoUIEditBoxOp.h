#pragma once
// Edits the text of an edit box, or moves its cursor:
//   op  name         effect
//   0   append       the string's text is added at the end
//   1   insert       the string's text is inserted at the cursor
//   2   delete       the character at the cursor is deleted
//   3   backspace    the character before the cursor is deleted (default)
//   4   set cursor   the cursor goes to the operand (truncated)
//   5   move cursor  the cursor moves by the operand (truncated)
// Ops 0 and 1 need the string and take its first kTextLength - 1
// characters. Answers 1.0 (also for another op, which does nothing); 0.0
// when no edit box is found, or for ops 0 and 1 without a string.
//
// Stored form: class-block versions 2 (the old form of the widget
// reference, see gcUIWidgetField.h) and 3.
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ref/gcDesiredValue.h"
#include "game/ref/gcStringValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoUIEditBoxOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoUIEditBoxOp, gcAction)
    GC_NODE_FRAME(gcDoUIEditBoxOp)
public:
    enum eEditOp : int32_t
    {
        kAppend = 0,
        kInsert = 1,
        kDelete = 2,
        kBackspace = 3,
        kSetCursor = 4,
        kMoveCursor = 5,
    };
    // The text buffer on the stack, in characters, terminator included.
    static constexpr int kTextLength = gcStringValue::kBufferLength;

    explicit gcDoUIEditBoxOp(cBase* owner = nullptr)
        : gcAction(owner), m_widget(this), m_string(this), m_operand(this)
    {
    }

    float Evaluate() const override;

    gcDesiredUIWidget& GetWidget() { return m_widget; }
    void SetOp(int32_t op) { m_nOp = op; }
    int32_t GetOp() const { return m_nOp; }
    // Takes the node (null: none), owned by this action.
    void SetString(gcStringValue* string) { gcNodeFrame::Take(m_string, string, this); }
    gcStringValue* GetString() const { return m_string.Get(); }
    gcDesiredValue& GetOperand() { return m_operand; }

private:
    gcDesiredUIWidget m_widget;
    int32_t m_nOp = kBackspace;
    cBasePtrT<gcStringValue> m_string;
    gcDesiredValue m_operand;
};
