#pragma once
// The settable script value of the voice headsets: whether user B has a
// headset, whether user A is on channel C of user B (C taken as an unsigned
// byte, the answer a signed number), and whether voice is allowed, which a
// write switches (on for any value but 0). Operands are truncated toward
// zero. This console has no voice service: no headset, -1 for the channel
// question, voice never allowed, and the write changes nothing.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValHeadset : public gcLValue
{
    C_REFLECTED_CLASS(gcValHeadset, gcLValue)
    GC_NODE_FRAME(gcValHeadset)
public:
    enum eQuery : int32_t
    {
        kHeadsetAvailable = 0,
        kUserOnChannel = 1,
        kVoiceAllowed = 2,
    };

    explicit gcValHeadset(cBase* owner = nullptr) : gcLValue(owner), m_a(this), m_b(this), m_c(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    int32_t GetQuery() const { return m_nQuery; }

private:
    int32_t m_nQuery = kHeadsetAvailable;
    gcDesiredValue m_a;
    gcDesiredValue m_b;
    gcDesiredValue m_c;
};
