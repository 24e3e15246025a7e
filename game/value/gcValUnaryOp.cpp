/*
 * Evaluates its single operand afresh on each call and passes the result through one operation
 * picked by number, converting between degrees and radians around the trigonometric library
 * functions.
 */
#include "game/value/gcValUnaryOp.h"

#include "core/cSaturate.h"

#include <algorithm>
#include <cmath>

C_REFLECTED_TYPE(gcValUnaryOp, "Unary Op", 0x6E, &gcValUnaryOp::New, nullptr, nullptr, 0x2)

constinit const gcNodeMember gcValUnaryOp::s_members[] = {
    gcNodeField<&gcValUnaryOp::m_nOp>(),
    gcNodeField<&gcValUnaryOp::m_x>(),
};
constinit const gcNodeDescription gcValUnaryOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValUnaryOp, gcValue)

namespace
{
float ClampUnit(float x)
{
    // A value such as 1.0000001, left by rounding, would make the arc functions return NaN;
    // clamped to 1 it gives 90 degrees for the arc sine.
    return std::clamp(x, -1.0f, 1.0f);
}
} // namespace

float gcValUnaryOp::Evaluate() const
{
    const float x = gcEvaluateOperand(m_x);
    switch (m_nOp)
    {
    case kNot:
        return x == 0.0f ? 1.0f : 0.0f;
    case kAbsolute:
        return std::fabs(x);
    case kFloor:
        return std::floor(x);
    case kCeiling:
        return std::ceil(x);
    case kRound:
        // Halves go away from zero; the integer saturates as the console's does.
        return static_cast<float>(cFloatToInt(x >= 0.0f ? x + 0.5f : x - 0.5f));
    case kSquareRoot:
        return std::sqrt(x);
    case kSine:
        return std::sin(x * kValDegToRad);
    case kCosine:
        return std::cos(x * kValDegToRad);
    case kIncrement:
        return x + 1.0f;
    case kDecrement:
        return x - 1.0f;
    case kNegate:
        return -x;
    case kWrapAngle:
        return gcWrapAngleOnce(x);
    // For 3725 seconds the three clock cases give 1 hour, 2 minutes and 5 seconds, since each
    // remainder drops the larger unit.
    case kHours:
        return std::floor(x / 3600.0f);
    case kMinutes:
        return std::floor(std::fmod(x / 60.0f, 60.0f));
    case kSeconds:
        return std::floor(std::fmod(x, 60.0f));
    case kIsEven:
        // The comparison with 0 also handles negatives: -3 % 2 is -1, so -3 counts as odd, while
        // 2.9 truncates to 2 and counts as even.
        return cFloatToInt(x) % 2 == 0 ? 1.0f : 0.0f;
    case kArcSine:
        return std::asin(ClampUnit(x)) * kValRadToDeg;
    case kArcCosine:
        return std::acos(ClampUnit(x)) * kValRadToDeg;
    case kSquare:
        return x * x;
    case kCube:
        return x * (x * x);
    case kSign:
        // Zero counts as positive, so the result is never 0.
        return x >= 0.0f ? 1.0f : -1.0f;
    case kTangent:
        return std::tan(x * kValDegToRad);
    case kArcTangent:
        return std::atan(x) * kValRadToDeg;
    default:
        return 0.0f;
    }
}
