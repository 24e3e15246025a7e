/*
 * Maps the stored operation code to one gcNetGame call. The operand is evaluated only when the
 * connection limit is set, so the other operations never run its expression.
 */
#include "game/action/gcDoNetworkOp.h"

#include "core/cSaturate.h"
#include "game/net/gcNetGame.h"

C_REFLECTED_TYPE(gcDoNetworkOp, "Network Operation", 0x1A8, &gcDoNetworkOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoNetworkOp::s_members[] = {
    gcNodeField<&gcDoNetworkOp::m_nOperation>(),
    gcNodeField<&gcDoNetworkOp::m_operand>(),
};
constinit const gcNodeDescription gcDoNetworkOp::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 4), s_members, nullptr, &gcDoNetworkOp::EndsAfterMembers);
GC_NODE_FRAME_DEFINE(gcDoNetworkOp, gcAction)

float gcDoNetworkOp::Evaluate() const
{
    switch (m_nOperation)
    {
    case kSetMaxConnections:
        gcNetGame::SetMaxConnections(cFloatToInt(m_operand.Evaluate()));
        break;
    case kSynchronize:
        gcNetGame::Synchronize();
        break;
    case kCheckSynchronization:
        gcNetGame::CheckSynchronization();
        break;
    // Codes other than 1, 6 and 7 end here: a stored 2 changes nothing and still gives 0.0.
    default:
        break;
    }
    return 0.0f;
}
