#pragma once
// Drives a list box: selects a row, or changes the items of its data
// source. An item handed to the source is one 32-bit word holding the bit
// pattern of a float (gcListItem::FromFloat), never a number conversion.
//
//   op  name         effect
//   0   select       the list box selects row A (truncated); works on any
//                    source
//   1   add          the source adds item A
//   2   remove at    the source removes its item at row A (truncated)
//   3   clear        the source is cleared
//   4   set count    n = A (truncated, at most kMaxSetCount): unless the
//                    source holds n items already, it is cleared and gets
//                    the items 0.0, 1.0, ... n - 1 in that order
//   5   remove item  the source removes item A
//   6   set item     B is evaluated first, then row A (truncated) of the
//                    source takes item B
// Every op but select needs a source that can be modified and attaches it
// first; others do nothing after that. Answers 0.0 in every case.
//
// Stored form: class-block versions 2 (the old form of the widget
// reference, see gcUIWidgetField.h), 3 and 4; operand B only in version 4.
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoUIListBoxOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoUIListBoxOp, gcAction)
    GC_NODE_FRAME(gcDoUIListBoxOp)
public:
    enum eListOp : int32_t
    {
        kSelect = 0,
        kAdd = 1,
        kRemoveAt = 2,
        kClear = 3,
        kSetCount = 4,
        kRemoveItem = 5,
        kSetItem = 6,
    };
    // The most items one set count adds: a larger count counts as this, so
    // that one evaluation stays within a frame.
    static constexpr int kMaxSetCount = 4096;

    explicit gcDoUIListBoxOp(cBase* owner = nullptr) : gcAction(owner), m_widget(this), m_a(this), m_b(this) {}

    float Evaluate() const override;

    gcDesiredUIWidget& GetWidget() { return m_widget; }
    gcDesiredValue& GetOperandA() { return m_a; }
    gcDesiredValue& GetOperandB() { return m_b; }
    void SetOp(int32_t op) { m_nOp = op; }
    int32_t GetOp() const { return m_nOp; }

private:
    gcDesiredUIWidget m_widget;
    gcDesiredValue m_a;
    gcDesiredValue m_b;
    int32_t m_nOp = kSelect;
};
