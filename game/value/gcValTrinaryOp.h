#pragma once
// The script value of three operands: clamps, ranges, blends and
// interpolation. An op outside the table evaluates nothing; Select
// evaluates A and the operand it picks; the others A, B and C in order.
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"
#include "game/value/gcValOperand.h"

#include <cstdint>

class gcValTrinaryOp : public gcValue
{
    C_REFLECTED_CLASS(gcValTrinaryOp, gcValue)
    GC_NODE_FRAME(gcValTrinaryOp)
public:
    enum eOp : uint32_t
    {
        kClamp,
        kLerp,
        kInRange,
        kAngleWithin,
        kWrapToRange,
        kBlend,
        kInverseLerp,
        kAngleBlend,
        kSelect,
        kSmoothStep,
        kSmoothLerp,
        kOpCount
    };

    explicit gcValTrinaryOp(cBase* owner = nullptr) : gcValue(owner), m_a(this), m_b(this), m_c(this) {}

    float Evaluate() const override;

    uint32_t GetOp() const { return m_nOp; }
    gcValue* GetA() const { return m_a.Get(); }
    gcValue* GetB() const { return m_b.Get(); }
    gcValue* GetC() const { return m_c.Get(); }

private:
    // Blocks of version 1 hold a word ahead of the op that nothing uses.
    uint32_t m_nOldWord = 0;
    uint32_t m_nOp = 0;
    gcValOperand m_a;
    gcValOperand m_b;
    gcValOperand m_c;
};
