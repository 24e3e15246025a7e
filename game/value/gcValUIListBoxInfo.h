#pragma once
// The script value of a list box's data source, by mode:
//
//   0  the item count
//   1  the selected index (-1 when nothing is selected)
//   2  the first visible index
//   3  the number of visible rows
//   4  the item at index i (the operand truncated toward zero), read as a
//      float: for the generic source the item's own float
//   5  the index of the item whose word holds the operand's float (-1 when
//      none): for the generic source the first item equal to the operand
//   other modes: 0.0.
//
// An item is a 32-bit word carried in the low half of a pointer-sized word
// (gcListItem): the float goes in and comes out as its bits, the same way
// for both modes. The widget must be a list box; no list box, or a list box
// without a data source: 0.0 in every mode.
//
// Stored form: class-block versions 2 and 3. Version 2 holds only the
// widget selection of the reference (the instance selection keeps its
// defaults), version 3 the whole reference; then the mode and the operand.
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValUIListBoxInfo : public gcValue
{
    C_REFLECTED_CLASS(gcValUIListBoxInfo, gcValue)
    GC_NODE_FRAME(gcValUIListBoxInfo)
public:
    enum eMode : int32_t
    {
        kCount = 0,
        kSelected = 1,
        kFirstVisible = 2,
        kNumVisible = 3,
        kItem = 4,
        kIndexOf = 5,
    };

    explicit gcValUIListBoxInfo(cBase* owner = nullptr) : gcValue(owner), m_widget(this), m_operand(this) {}

    float Evaluate() const override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }
    int32_t GetMode() const { return m_nMode; }
    void SetMode(int32_t mode) { m_nMode = mode; }
    gcDesiredValue& GetOperand() { return m_operand; }
    const gcDesiredValue& GetOperand() const { return m_operand; }

private:
    gcDesiredUIWidget m_widget;
    int32_t m_nMode = kSelected;
    gcDesiredValue m_operand;
};
