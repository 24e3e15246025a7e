#pragma once
// The range of a switch action's case: the switch value matches when it
// lies between the lower and the upper bound, both included.
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"
#include "game/value/gcValOperand.h"

class gcValSwitchCaseRange : public gcValue
{
    C_REFLECTED_CLASS(gcValSwitchCaseRange, gcValue)
    GC_NODE_FRAME(gcValSwitchCaseRange)
public:
    // Both bounds empty.
    explicit gcValSwitchCaseRange(cBase* owner = nullptr) : gcValue(owner), m_lower(this), m_upper(this) {}

    // A range is no number: 0.0, and nothing is evaluated.
    float Evaluate() const override { return 0.0f; }
    // True when lower <= x <= upper; the upper bound is evaluated only when
    // x is not below the lower one (a NaN on either side is no match).
    bool Evaluate(float x) const;

    gcValue* GetLower() const { return m_lower.Get(); }
    gcValue* GetUpper() const { return m_upper.Get(); }

private:
    gcValOperand m_lower;
    gcValOperand m_upper;
};
