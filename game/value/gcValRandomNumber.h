#pragma once
// The script value of a pseudo-random number from the synchronized
// generator (cRand): between two bounds (mode 1) or around a centre
// (mode 2), real or integer. Every evaluation in modes 1 and 2 draws exactly
// one number, so peers that evaluate the same scripts in the same order stay
// in step; other modes draw nothing and give 0.0.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValRandomNumber : public gcValue
{
    C_REFLECTED_CLASS(gcValRandomNumber, gcValue)
    GC_NODE_FRAME(gcValRandomNumber)
public:
    enum eMode : int32_t
    {
        kBetween = 1, // first = lower bound, second = upper bound
        kAround = 2,  // first = centre, second = spread
    };

    explicit gcValRandomNumber(cBase* owner = nullptr) : gcValue(owner), m_first(this), m_second(this) {}

    // Both operands first (an empty one is 0.0), whatever the mode.
    float Evaluate() const override;

    int32_t GetMode() const { return m_nMode; }
    bool IsInteger() const { return m_bInteger; }

private:
    int32_t m_nMode = kBetween;
    bool m_bInteger = false;
    gcDesiredValue m_first;
    gcDesiredValue m_second;
};
