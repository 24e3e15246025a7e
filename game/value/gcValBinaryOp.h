#pragma once
// The script value that combines two operands: logic, comparison and
// arithmetic. A is evaluated first, always; And and Or evaluate B only
// when A does not decide.
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"
#include "game/value/gcValOperand.h"

#include <cstdint>

class gcValBinaryOp : public gcValue
{
    C_REFLECTED_CLASS(gcValBinaryOp, gcValue)
    GC_NODE_FRAME(gcValBinaryOp)
public:
    enum eOp : uint32_t
    {
        kAnd,
        kOr,
        kLess,
        kLessOrEqual,
        kEqual,
        kGreaterOrEqual,
        kGreater,
        kNotEqual,
        kAdd,
        kSubtract,
        kMultiply,
        kDivide,
        kMinimum,
        kMaximum,
        kPower,
        kModulo,
        kAngleDifference,
        kOpCount
    };

    explicit gcValBinaryOp(cBase* owner = nullptr) : gcValue(owner), m_a(this), m_b(this) {}

    // 0.0 for an op outside the table (after A).
    float Evaluate() const override;

    uint32_t GetOp() const { return m_nOp; }
    gcValue* GetA() const { return m_a.Get(); }
    gcValue* GetB() const { return m_b.Get(); }

private:
    uint32_t m_nOp = 0;
    gcValOperand m_a;
    gcValOperand m_b;
};
