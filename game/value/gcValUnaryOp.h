#pragma once
// The script value of one operand: logic, rounding, trigonometry in
// degrees and clock parts of a duration in seconds.
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"
#include "game/value/gcValOperand.h"

#include <cstdint>

class gcValUnaryOp : public gcValue
{
    C_REFLECTED_CLASS(gcValUnaryOp, gcValue)
    GC_NODE_FRAME(gcValUnaryOp)
public:
    enum eOp : uint32_t
    {
        kNot,
        kAbsolute,
        kFloor,
        kCeiling,
        kRound,
        kSquareRoot,
        kSine,
        kCosine,
        kIncrement,
        kDecrement,
        kNegate,
        kWrapAngle,
        kHours,
        kMinutes,
        kSeconds,
        kIsEven,
        kArcSine,
        kArcCosine,
        kSquare,
        kCube,
        kSign,
        kTangent,
        kArcTangent,
        kOpCount
    };

    explicit gcValUnaryOp(cBase* owner = nullptr) : gcValue(owner), m_x(this) {}

    // 0.0 for an op outside the table (after X).
    float Evaluate() const override;

    uint32_t GetOp() const { return m_nOp; }
    gcValue* GetX() const { return m_x.Get(); }

private:
    uint32_t m_nOp = 0;
    gcValOperand m_x;
};
