#include "game/value/gcValBinaryOp.h"

#include <cmath>

C_REFLECTED_TYPE(gcValBinaryOp, "Binary Op", 0x6F, &gcValBinaryOp::New, nullptr, nullptr, 0x2)

constinit const gcNodeMember gcValBinaryOp::s_members[] = {
    gcNodeField<&gcValBinaryOp::m_nOp>(),
    gcNodeField<&gcValBinaryOp::m_a>(),
    gcNodeField<&gcValBinaryOp::m_b>(),
};
constinit const gcNodeDescription gcValBinaryOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValBinaryOp, gcValue)

namespace
{
float Truth(bool b)
{
    return b ? 1.0f : 0.0f;
}
} // namespace

float gcValBinaryOp::Evaluate() const
{
    const float a = gcEvaluateOperand(m_a);
    switch (m_nOp)
    {
    case kAnd:
        return Truth(a != 0.0f && gcEvaluateOperand(m_b) != 0.0f);
    case kOr:
        return Truth(a != 0.0f || gcEvaluateOperand(m_b) != 0.0f);
    default:
        break;
    }
    if (m_nOp >= kOpCount)
        return 0.0f;
    const float b = gcEvaluateOperand(m_b);
    switch (m_nOp)
    {
    case kLess:
        return Truth(a < b);
    case kLessOrEqual:
        return Truth(a <= b);
    case kEqual:
        return Truth(a == b);
    case kGreaterOrEqual:
        return Truth(a >= b);
    case kGreater:
        return Truth(a > b);
    case kNotEqual:
        return Truth(a != b);
    case kAdd:
        return a + b;
    case kSubtract:
        return a - b;
    case kMultiply:
        return a * b;
    case kDivide:
        return b == 0.0f ? 0.0f : a / b;
    case kMinimum:
        return a < b ? a : b;
    case kMaximum:
        return a > b ? a : b;
    case kPower:
        return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
    case kModulo:
        return b == 0.0f ? 0.0f : static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b)));
    case kAngleDifference:
    default:
        // Exactly +-180 stays; anything further is wrapped once.
        return gcWrapAngleOnce(b - a);
    }
}
