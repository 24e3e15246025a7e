#pragma once
// What the operators and literals share: an owned operand slot evaluates
// its node, or 0.0 when it is empty, and an angle is wrapped once.
#include "core/cBasePtr.h"
#include "game/script/gcValue.h"

// An operand: an owned node (any value), or empty with its owner.
using gcValOperand = cBasePtrT<gcValue>;

inline float gcEvaluateOperand(const gcValOperand& slot)
{
    const gcValue* node = slot.Get();
    return node ? node->Evaluate() : 0.0f;
}

// One turn taken off an angle above 180 or added to one below -180, once.
inline float gcWrapAngleOnce(float degrees)
{
    if (degrees > 180.0f)
        return degrees - 360.0f;
    if (degrees < -180.0f)
        return degrees + 360.0f;
    return degrees;
}

// Degrees to radians and back, in single precision.
constexpr float kValDegToRad = 0.01745329f;
constexpr float kValRadToDeg = 57.29578f;
