#pragma once
// The settable script value of a widget's scale, by mode: 0, 1, 2 the
// scale's x, y, z (a write stores the component when changed and marks the
// transform and the size); 3, 4, 5 the draw scale's x, y, z (a write
// stores when changed and marks the transform). Other modes: 0.0, nothing.
// Before reading, the widget's template instance brings its layout up to
// date. No widget: 0.0, and a write does nothing.
//
// Stored form: class-block version 1: the widget reference, the mode.
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValUIScale : public gcLValue
{
    C_REFLECTED_CLASS(gcValUIScale, gcLValue)
    GC_NODE_FRAME(gcValUIScale)
public:
    explicit gcValUIScale(cBase* owner = nullptr) : gcLValue(owner), m_widget(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }
    int32_t GetMode() const { return m_nMode; }
    void SetMode(int32_t mode) { m_nMode = mode; }

private:
    gcDesiredUIWidget m_widget;
    int32_t m_nMode = 0;
};
