#pragma once
// The settable script value of a text box's facts, by mode:
//
//   mode  reads                                   a write
//   0     the number of characters of the text    nothing
//         the box shows now
//   1, 2  local width, height                     stores a new value and marks
//                                                 the size dirty
//   3, 4  text fit width, height (0: no limit)    as modes 1 and 2
//   5     1.0 when the password flag is set       sets or clears the flag (v
//                                                 not 0) and marks the size
//                                                 dirty when it changes
//   6     number parameter i, i the index         the text box's parameter i
//         operand truncated toward zero (an       (marked when it changes)
//         empty operand gives 0, NaN a negative
//         index); 0.0 outside the parameters      nothing outside them
//   other modes: 0.0, nothing.
//
// The widget must be a text box (an edit box or a marquee is one); no text
// box: 0.0, and a write does nothing.
//
// Stored form: class-block versions 2 to 4. Versions 2 and 3 hold only the
// widget selection of the reference (the instance selection keeps its
// defaults) and read as mode 6; version 4 the whole reference and the mode.
// Then version 3 and 4 hold the index operand; version 2 a signed 32-bit
// parameter index instead: non-zero makes the operand a new literal number
// of that index (in the pool that holds the value), zero empties it.
#include "game/ref/gcDesiredUIWidget.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcUITextBoxInstance;

class gcValUITextInfo : public gcLValue
{
    C_REFLECTED_CLASS(gcValUITextInfo, gcLValue)
    GC_NODE_FRAME(gcValUITextInfo)
public:
    enum eMode : int32_t
    {
        kLength = 0,
        kWidth = 1,
        kHeight = 2,
        kFitWidth = 3,
        kFitHeight = 4,
        kPassword = 5,
        kNumberParam = 6,
    };

    explicit gcValUITextInfo(cBase* owner = nullptr) : gcLValue(owner), m_widget(this), m_index(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }
    int32_t GetMode() const { return m_nMode; }
    void SetMode(int32_t mode) { m_nMode = mode; }
    gcDesiredValue& GetIndex() { return m_index; }
    const gcDesiredValue& GetIndex() const { return m_index; }

private:
    static void Convert(cBase& node, uint32_t version);
    gcUITextBoxInstance* GetTextBox() const;

    gcDesiredUIWidget m_widget;
    int32_t m_nMode = kNumberParam;
    gcDesiredValue m_index;
};
