/*
 * Answers how many network users there are, or how one user sees another, by asking nwUser. The
 * count returns before either user operand is evaluated; the other modes evaluate both, first
 * m_user and then m_otherUser.
 */
#include "game/value/gcValNetworkUserInfo.h"

#include "core/cSaturate.h"
#include "network/nwUser.h"

C_REFLECTED_TYPE(gcValNetworkUserInfo, "Network User Info", 0xA051D7D2, &gcValNetworkUserInfo::New, nullptr, nullptr,
                 0)

constinit const gcNodeMember gcValNetworkUserInfo::s_members[] = {
    gcNodeField<&gcValNetworkUserInfo::m_nMode>(),
    gcNodeField<&gcValNetworkUserInfo::m_user>(),
    gcNodeField<&gcValNetworkUserInfo::m_otherUser>(),
};
constinit const gcNodeDescription gcValNetworkUserInfo::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValNetworkUserInfo, gcValue)

float gcValNetworkUserInfo::Evaluate() const
{
    if (m_nMode == kUsers)
        return static_cast<float>(nwUser::s_nUsers);
    // Turning unknown modes away here leaves the operands unevaluated and lets the last else below
    // stand for kInvited alone.
    if (m_nMode != kOnline && m_nMode != kPlaying && m_nMode != kInvited)
        return 0.0f;
    const int user = cFloatToInt(m_user.Evaluate());
    const int other = cFloatToInt(m_otherUser.Evaluate());
    bool answer = false;
    if (m_nMode == kOnline)
        answer = nwUser::IsOnline(user, other);
    else if (m_nMode == kPlaying)
        answer = nwUser::IsPlaying(user, other);
    else
        answer = nwUser::IsInvited(user, other);
    return answer ? 1.0f : 0.0f;
}
