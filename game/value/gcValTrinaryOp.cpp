#include "game/value/gcValTrinaryOp.h"

#include <cmath>

C_REFLECTED_TYPE(gcValTrinaryOp, "Trinary Op", 0x70, &gcValTrinaryOp::New, nullptr, nullptr, 0x2)

constinit const gcNodeMember gcValTrinaryOp::s_members[] = {
    gcNodeField<&gcValTrinaryOp::m_nOldWord>(1, 1),
    gcNodeField<&gcValTrinaryOp::m_nOp>(),
    gcNodeField<&gcValTrinaryOp::m_a>(),
    gcNodeField<&gcValTrinaryOp::m_b>(),
    gcNodeField<&gcValTrinaryOp::m_c>(),
};
constinit const gcNodeDescription gcValTrinaryOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValTrinaryOp, gcValue)

namespace
{
float Clamp01(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    if (v >= 1.0f)
        return 1.0f;
    return v;
}

// The ends of the ramp from b to c that Inverse lerp and Smooth step share:
// 0 when the range is empty or a is at or below b, 1 at or above c; false
// when a lies inside the ramp.
bool OutsideRamp(float a, float b, float c, float& result)
{
    if (b == c || a <= b)
    {
        result = 0.0f;
        return true;
    }
    if (a >= c)
    {
        result = 1.0f;
        return true;
    }
    return false;
}
} // namespace

float gcValTrinaryOp::Evaluate() const
{
    if (m_nOp >= kOpCount)
        return 0.0f;
    const float a = gcEvaluateOperand(m_a);
    if (m_nOp == kSelect)
        return a != 0.0f ? gcEvaluateOperand(m_b) : gcEvaluateOperand(m_c);
    const float b = gcEvaluateOperand(m_b);
    const float c = gcEvaluateOperand(m_c);
    float ramp = 0.0f;
    switch (m_nOp)
    {
    case kClamp:
        // The lower bound first: with B above C an A at or below B gives B.
        if (a <= b)
            return b;
        return a >= c ? c : a;
    case kLerp:
        return b + a * (c - b);
    case kInRange:
        return b <= a && a <= c ? 1.0f : 0.0f;
    case kAngleWithin:
        return std::fabs(gcWrapAngleOnce(b - a)) <= c ? 1.0f : 0.0f;
    case kWrapToRange:
        // Below the range jumps to its top, above it to its bottom.
        if (a < b)
            return c;
        return a > c ? b : a;
    case kBlend: {
        const float t = Clamp01(a);
        return t * b + (1.0f - t) * c;
    }
    case kInverseLerp:
        if (OutsideRamp(a, b, c, ramp))
            return ramp;
        return Clamp01((a - b) / (c - b));
    case kAngleBlend: {
        const float t = Clamp01(a);
        const float d = gcWrapAngleOnce(c - b);
        return gcWrapAngleOnce(b + (1.0f - t) * d);
    }
    case kSmoothStep: {
        if (OutsideRamp(a, b, c, ramp))
            return ramp;
        const float t = (a - b) / (c - b);
        return (3.0f - 2.0f * t) * t * t;
    }
    case kSmoothLerp:
    default:
        return b + (c - b) * (3.0f - 2.0f * a) * a * a;
    }
}
