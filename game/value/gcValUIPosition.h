#pragma once
// The settable script value of where a widget stands, by mode (the
// interface lays out in the X-Z plane, Y being depth):
//
//   mode  reads                          a write
//   0     position x                     stores x when changed, transform marked
//   1     position z                     likewise z
//   11    position y                     likewise y
//   2     world position x               nothing
//   3     world position z               nothing
//   12    world position y               nothing
//   4     scroll position x              scroll position (v, current y)
//   5     scroll position y              scroll position (current x, v)
//   6     draw order (-1: no parent)     draw order v truncated toward zero
//   8     draw offset x                  stores x when changed, transform marked
//   9     draw offset z                  likewise z
//   10    draw offset y                  likewise y
//   7, other modes: 0.0, nothing.
//
// Before reading, the widget's template instance brings its layout up to
// date. No widget: 0.0, and a write does nothing.
//
// Stored form: class-block version 3: the widget reference, the mode.
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValUIPosition : public gcLValue
{
    C_REFLECTED_CLASS(gcValUIPosition, gcLValue)
    GC_NODE_FRAME(gcValUIPosition)
public:
    enum eMode : int32_t
    {
        kPositionX = 0,
        kPositionZ = 1,
        kWorldX = 2,
        kWorldZ = 3,
        kScrollX = 4,
        kScrollY = 5,
        kDrawOrder = 6,
        kUnused = 7,
        kDrawOffsetX = 8,
        kDrawOffsetZ = 9,
        kDrawOffsetY = 10,
        kPositionY = 11,
        kWorldY = 12,
    };

    explicit gcValUIPosition(cBase* owner = nullptr) : gcLValue(owner), m_widget(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }
    int32_t GetMode() const { return m_nMode; }
    void SetMode(int32_t mode) { m_nMode = mode; }

private:
    gcDesiredUIWidget m_widget;
    int32_t m_nMode = kPositionX;
};
