#pragma once
// The script value of the state timer of the state runtime whose message is
// being delivered (gcStateInfo::s_pCurProcessingStateInfo), in seconds.
// Setting 0 arms the timer for the next state update; a negative number
// leaves no timer running. Outside a delivery it reads 0.0 and writes
// nothing.
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValStateTimer : public gcLValue
{
    C_REFLECTED_CLASS(gcValStateTimer, gcLValue)
    GC_NODE_FRAME(gcValStateTimer)
public:
    explicit gcValStateTimer(cBase* owner = nullptr) : gcLValue(owner) {}

    float Evaluate() const override;
    // Ticks = value x 600 truncated toward zero (0 becomes 1); the runtime's
    // state-changed callback then runs with its owner.
    void Set(float value) override;
};
