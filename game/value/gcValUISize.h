#pragma once
// The settable script value of a widget's size, by mode:
//
//   mode  reads                                   a write
//   0     local width                             local size (v, current height)
//   1     local height                            local size (current width, v)
//   2     bounds width (maximum x - minimum x)    nothing
//   3     bounds height (maximum z - minimum z)   nothing
//   other modes: 0.0, nothing.
//
// Bounds that hold nothing (minimum above maximum on all three axes) read
// 0. Before reading, the widget's template instance brings its layout up
// to date. No widget: 0.0, and a write does nothing.
//
// Stored form: class-block version 3: the widget reference, the mode.
#include "game/ref/gcDesiredUIWidget.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValUISize : public gcLValue
{
    C_REFLECTED_CLASS(gcValUISize, gcLValue)
    GC_NODE_FRAME(gcValUISize)
public:
    enum eMode : int32_t
    {
        kWidth = 0,
        kHeight = 1,
        kBoundsWidth = 2,
        kBoundsHeight = 3,
    };

    explicit gcValUISize(cBase* owner = nullptr) : gcLValue(owner), m_widget(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredUIWidget& GetReference() { return m_widget; }
    const gcDesiredUIWidget& GetReference() const { return m_widget; }
    int32_t GetMode() const { return m_nMode; }
    void SetMode(int32_t mode) { m_nMode = mode; }

private:
    gcDesiredUIWidget m_widget;
    int32_t m_nMode = kWidth;
};
