#pragma once
// The settable script value of a widget's opacity (0 to 1). A write clamps
// v to 0..1 (at or below 0, or NaN, gives 0; at or above 1 gives 1) and,
// when that differs from the stored opacity, stores it and marks the
// widget's draw state. No widget: 0.0, and a write does nothing.
//
// Stored form: as gcValUIVisible's (versions 2 and 3).
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValUIOpacity : public gcLValue
{
    C_REFLECTED_CLASS(gcValUIOpacity, gcLValue)
    GC_NODE_FRAME(gcValUIOpacity)
public:
    explicit gcValUIOpacity(cBase* owner = nullptr) : gcLValue(owner), m_widget(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }

private:
    gcDesiredUIWidget m_widget;
};
