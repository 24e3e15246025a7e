#pragma once
// The settable script value of a widget's rotation in degrees, by mode: 0,
// 1, 2 the rotation's heading, pitch, roll (a write stores the component
// when changed and marks the transform and the size); 3, 4, 5 the draw
// rotation's heading, pitch, roll (a write stores when changed and marks
// the transform). Other modes: 0.0, nothing. The stored values are read as
// they are. A new value reads the roll (mode 2). No widget: 0.0, and a
// write does nothing.
//
// Stored form: class-block version 1: the widget reference, the mode.
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValUIRotation : public gcLValue
{
    C_REFLECTED_CLASS(gcValUIRotation, gcLValue)
    GC_NODE_FRAME(gcValUIRotation)
public:
    explicit gcValUIRotation(cBase* owner = nullptr) : gcLValue(owner), m_widget(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }
    int32_t GetMode() const { return m_nMode; }
    void SetMode(int32_t mode) { m_nMode = mode; }

private:
    gcDesiredUIWidget m_widget;
    int32_t m_nMode = 2;
};
