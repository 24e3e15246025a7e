/*
 * Looks up the game socket, takes its headset user and forwards a channel change to nwHeadset.
 * Operands are evaluated only once the socket is found, and converted to integers on the way.
 */
#include "game/action/gcDoHeadsetOp.h"

#include "core/cBitmask.h"
#include "core/cSaturate.h"
#include "network/nwHeadset.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

C_REFLECTED_TYPE(gcDoHeadsetOp, "Headset Operation", 0x5F62E988, &gcDoHeadsetOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoHeadsetOp::s_members[] = {
    gcNodeField<&gcDoHeadsetOp::m_nOperation>(),
    gcNodeField<&gcDoHeadsetOp::m_operand1>(),
    gcNodeField<&gcDoHeadsetOp::m_operand2>(),
    gcNodeField<&gcDoHeadsetOp::m_nChannelMask>(),
};
constinit const gcNodeDescription gcDoHeadsetOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoHeadsetOp, gcAction)

float gcDoHeadsetOp::Evaluate() const
{
    const nwSocket* socket = nwSocket::GetSocket(nwNetworkManager::GetGameSocketHandle());
    if (!socket)
        return 0.0f;
    const int32_t user = socket->GetHeadsetUser();
    switch (m_nOperation)
    {
    case kChannelOn:
    case kChannelOff:
    {
        // Kept in separate statements so that the evaluation order stays fixed when the operands
        // have side effects.
        const int32_t channel = cFloatToInt(m_operand2.Evaluate());
        const int32_t target = cFloatToInt(m_operand1.Evaluate());
        // Both operations share this call: kChannelOn passes true and kChannelOff false.
        nwHeadset::SetChannel(user, target, channel, m_nOperation == kChannelOn);
        break;
    }
    case kSetChannels:
        // The mask is a stored constant, so operand 2 is not evaluated here.
        nwHeadset::SetChannels(user, cFloatToInt(m_operand1.Evaluate()), cBitmask(m_nChannelMask));
        break;
    default:
        // An unknown operation changes nothing, yet the result is still 1.0.
        break;
    }
    return 1.0f;
}
