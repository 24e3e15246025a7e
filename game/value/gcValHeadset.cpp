/*
 * Passes headset questions on to nwHeadset, with m_nQuery choosing the question and which operands
 * are evaluated. Availability uses only B, the channel question uses A, B and C, and voice
 * permission uses none. Permission is also the one query that Set acts on.
 */
#include "game/value/gcValHeadset.h"

#include "core/cSaturate.h"
#include "network/nwHeadset.h"

C_REFLECTED_TYPE(gcValHeadset, "Headset", 0x1FE, &gcValHeadset::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValHeadset::s_members[] = {
    gcNodeField<&gcValHeadset::m_nQuery>(),
    gcNodeField<&gcValHeadset::m_a>(),
    gcNodeField<&gcValHeadset::m_b>(),
    gcNodeField<&gcValHeadset::m_c>(),
};
constinit const gcNodeDescription gcValHeadset::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValHeadset, gcLValue)

float gcValHeadset::Evaluate() const
{
    switch (m_nQuery)
    {
    case kHeadsetAvailable:
        return nwHeadset::IsHeadsetAvailable(cFloatToInt(m_b.Evaluate())) ? 1.0f : 0.0f;
    case kUserOnChannel:
    {
        const int a = cFloatToInt(m_a.Evaluate());
        const int b = cFloatToInt(m_b.Evaluate());
        // The channel is a byte: the operand modulo 256.
        const auto channel = static_cast<unsigned char>(static_cast<uint32_t>(cFloatToInt(m_c.Evaluate())) & 0xFFu);
        // An operand of 257 asks about channel 1, and -1 about channel 255. The answer is passed
        // on as a number, so a negative one stays distinct from 0.0.
        return static_cast<float>(nwHeadset::IsUserOnChannel(a, b, channel));
    }
    case kVoiceAllowed:
        return nwHeadset::IsVoiceAllowed() ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

void gcValHeadset::Set(float value)
{
    if (m_nQuery == kVoiceAllowed)
        nwHeadset::AllowVoice(value != 0.0f);
}
