#pragma once
// What the operators and literals share: an owned operand slot evaluates
// its node, or 0.0 when it is empty, and an angle is wrapped once.
//
// The commonest leaves, stored numbers and the running event's slots, are
// read in place rather than through Evaluate: the node's exact type is
// tested by the address of its type_info (a derived type, or a type_info
// that is not unique, takes the virtual call, which gives the same answer).
#include "core/cBasePtr.h"
#include "game/script/gcValue.h"
#include "game/value/gcValEventVar.h"
#include "game/value/gcValNumber.h"

#include <typeinfo>

// An operand: an owned node (any value), or empty with its owner.
using gcValOperand = cBasePtrT<gcValue>;

inline float gcEvaluateOperand(const gcValOperand& slot)
{
    const gcValue* node = slot.Get();
    if (!node)
        return 0.0f;
    const std::type_info& type = typeid(*node);
    // Each branch answers what that type's Evaluate answers.
    if (&type == &typeid(gcValNumber))
        return static_cast<const gcValNumber*>(node)->GetValue();
    if (&type == &typeid(gcValEventVar))
        return static_cast<const gcValEventVar*>(node)->Read();
    return node->Evaluate();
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
