/*
 * Computes one operator on two script operands and returns the result as a float, with 1.0 and 0.0
 * standing for true and false. The operator and both operands are listed in a member table that
 * the node description is built from. Evaluate reads them through gcEvaluateOperand on each call
 * and keeps no result between calls.
 */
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
    // One dispatch on the operator, after A: each case reads B itself, so
    // And and Or read it only when A does not decide and an operator outside
    // the table never reads it.
    const float a = gcEvaluateOperand(m_a);
    switch (m_nOp)
    {
    case kAnd:
        // Any value other than zero counts as true, negative ones and fractions included: 2.0 and
        // -0.5 give 1.0.
        return Truth(a != 0.0f && gcEvaluateOperand(m_b) != 0.0f);
    case kOr:
        return Truth(a != 0.0f || gcEvaluateOperand(m_b) != 0.0f);
    case kLess:
        return Truth(a < gcEvaluateOperand(m_b));
    case kLessOrEqual:
        return Truth(a <= gcEvaluateOperand(m_b));
    case kEqual:
        // An exact comparison without tolerance, so computed values that differ in their last bit
        // are not equal.
        return Truth(a == gcEvaluateOperand(m_b));
    case kGreaterOrEqual:
        return Truth(a >= gcEvaluateOperand(m_b));
    case kGreater:
        return Truth(a > gcEvaluateOperand(m_b));
    case kNotEqual:
        return Truth(a != gcEvaluateOperand(m_b));
    case kAdd:
        return a + gcEvaluateOperand(m_b);
    case kSubtract:
        return a - gcEvaluateOperand(m_b);
    case kMultiply:
        return a * gcEvaluateOperand(m_b);
    case kDivide:
    {
        const float b = gcEvaluateOperand(m_b);
        // A zero divisor, negative zero included, gives 0 instead of an infinity or NaN that would
        // spread through the script's later arithmetic.
        return b == 0.0f ? 0.0f : a / b;
    }
    case kMinimum:
    {
        const float b = gcEvaluateOperand(m_b);
        // On a tie, or when either value is NaN, the comparison is false and B is returned; the
        // maximum behaves the same way.
        return a < b ? a : b;
    }
    case kMaximum:
    {
        const float b = gcEvaluateOperand(m_b);
        return a > b ? a : b;
    }
    case kPower:
        return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(gcEvaluateOperand(m_b))));
    case kModulo:
    {
        const float b = gcEvaluateOperand(m_b);
        // The result of fmod takes the sign of A: -7 modulo 3 is -1, and 7 modulo -3 is 1.
        return b == 0.0f ? 0.0f : static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b)));
    }
    case kAngleDifference:
        // Exactly +-180 stays; anything further is wrapped once.
        return gcWrapAngleOnce(gcEvaluateOperand(m_b) - a);
    default:
        return 0.0f;
    }
}
