#pragma once
// The settable script value of whether a widget is enabled: 1.0 while the
// widget and all its ancestors are enabled (flag 0x4), else 0.0. A write
// sets the widget's own enable request (v not 0, a NaN counting as not 0).
// No widget: 0.0, and a write does nothing.
//
// Stored form: as gcValUIVisible's (versions 2 and 3).
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValUIEnabled : public gcLValue
{
    C_REFLECTED_CLASS(gcValUIEnabled, gcLValue)
    GC_NODE_FRAME(gcValUIEnabled)
public:
    explicit gcValUIEnabled(cBase* owner = nullptr) : gcLValue(owner), m_widget(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }

private:
    gcDesiredUIWidget m_widget;
};
