#pragma once
// The settable script value of whether a widget is shown: 1.0 while the
// widget and all its ancestors are shown (flag 0x1), else 0.0. A write sets
// the widget's own show request (v not 0, a NaN counting as not 0); the
// widget shows only while its ancestors do. No widget: 0.0, and a write
// does nothing.
//
// Stored form: class-block versions 2 and 3; version 2 holds only the
// widget selection of the reference (the instance selection keeps its
// defaults), version 3 the whole reference.
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValUIVisible : public gcLValue
{
    C_REFLECTED_CLASS(gcValUIVisible, gcLValue)
    GC_NODE_FRAME(gcValUIVisible)
public:
    explicit gcValUIVisible(cBase* owner = nullptr) : gcLValue(owner), m_widget(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }

private:
    gcDesiredUIWidget m_widget;
};
