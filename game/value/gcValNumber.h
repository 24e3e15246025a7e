#pragma once
// The script value of a stored number.
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValNumber : public gcValue
{
    C_REFLECTED_CLASS(gcValNumber, gcValue)
    GC_NODE_FRAME(gcValNumber)
public:
    explicit gcValNumber(cBase* owner = nullptr) : gcValue(owner) {}
    // Readers of older formats turn a stored number (or the default of an
    // operand the format lacks) into an operand with this.
    gcValNumber(cBase* owner, float value) : gcValue(owner), m_value(value) {}

    float Evaluate() const override { return m_value; }
    float GetValue() const { return m_value; }

private:
    float m_value = 0.0f;
};
