#pragma once
// The settable script value of a check box's state: 1.0 when checked, else
// 0.0. The reference must name a check box; any other widget counts as
// none (0.0, and a write does nothing). A write checks the box when v is
// not 0 (a NaN counting as not 0); the box tells its handlers only of a
// real change.
//
// Stored form: as gcValUIVisible's (versions 2 and 3).
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValUIChecked : public gcLValue
{
    C_REFLECTED_CLASS(gcValUIChecked, gcLValue)
    GC_NODE_FRAME(gcValUIChecked)
public:
    explicit gcValUIChecked(cBase* owner = nullptr) : gcLValue(owner), m_widget(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }

private:
    gcDesiredUIWidget m_widget;
};
