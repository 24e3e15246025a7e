#pragma once
// Puts the game socket's headset user on voice channels: one channel on or
// off, or a whole channel mask. Needs the game socket.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoHeadsetOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoHeadsetOp, gcAction)
    GC_NODE_FRAME(gcDoHeadsetOp)
public:
    enum eOperation : int32_t
    {
        kChannelOn = 0,  // operand 1, channel operand 2 (evaluated first)
        kChannelOff = 1,
        kSetChannels = 2, // operand 1 and the channel mask
    };

    explicit gcDoHeadsetOp(cBase* owner = nullptr) : gcAction(owner), m_operand1(this), m_operand2(this) {}

    // 0.0, with nothing evaluated, without a game socket; 1.0 otherwise.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    void SetChannelMask(uint32_t mask) { m_nChannelMask = mask; }
    uint32_t GetChannelMask() const { return m_nChannelMask; }
    gcDesiredValue& GetOperand1() { return m_operand1; }
    gcDesiredValue& GetOperand2() { return m_operand2; }

private:
    int32_t m_nOperation = kChannelOn;
    gcDesiredValue m_operand1;
    gcDesiredValue m_operand2;
    uint32_t m_nChannelMask = 0;
};
