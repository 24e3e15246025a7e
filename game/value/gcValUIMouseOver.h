#pragma once
// The script value of whether a pointer is over a widget: 1.0 when the
// widget's pointer-over flag (0x80) is set, else 0.0 (also when no widget
// is found). Not settable.
//
// Stored form: class-block version 1 holding the widget reference.
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValUIMouseOver : public gcValue
{
    C_REFLECTED_CLASS(gcValUIMouseOver, gcValue)
    GC_NODE_FRAME(gcValUIMouseOver)
public:
    explicit gcValUIMouseOver(cBase* owner = nullptr) : gcValue(owner), m_widget(this) {}

    float Evaluate() const override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }

private:
    gcDesiredUIWidget m_widget;
};
