/*
 * Answers one yes-or-no question about a console user as 1.0 or 0.0, with the member form only
 * truncating its operand and passing both numbers to the static form, which reads the shared state
 * of eUser.
 */
#include "game/value/gcValUserStatus.h"

#include "core/cSaturate.h"
#include "engine/platform/wii/eUser.h"

C_REFLECTED_TYPE(gcValUserStatus, "User Status", 0x289, &gcValUserStatus::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValUserStatus::s_members[] = {
    gcNodeField<&gcValUserStatus::m_nStatus>(),
    gcNodeField<&gcValUserStatus::m_user>(),
};
constinit const gcNodeDescription gcValUserStatus::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValUserStatus, gcValue)

float gcValUserStatus::Evaluate() const
{
    return Evaluate(m_nStatus, cFloatToInt(m_user.Evaluate()));
}

float gcValUserStatus::Evaluate(int status, int user)
{
    // Rejecting the user first keeps the shift below from getting a negative count.
    if (user < 0 || user >= eUser::kMaxUsers)
        return 0.0f;
    // Each mask holds one bit per user: a mask of 5 gives 1.0 for users 0 and 2, and 0.0 for user
    // 1.
    auto bit = [user](unsigned char mask) { return (mask >> user & 1u) ? 1.0f : 0.0f; };
    switch (status)
    {
    case kSignedIn:
        return bit(eUser::s_nSignedInMask);
    case kGuest:
        return bit(eUser::s_nGuestMask);
    case kOnline:
        return bit(eUser::s_nOnlineMask);
    case kSigninChanged:
        return bit(eUser::s_nSigninChangedMask);
    case kSettingsChanged:
        return bit(eUser::s_nSettingsChangedMask);
    case kStatusChanged:
        return bit(eUser::s_nUserChangedMask);
    case kSigningIn:
        // This flag is not per user, so users 0 to 3 get the same answer.
        return eUser::s_bIsSigningIn ? 1.0f : 0.0f;
    case kMainUser:
        return eUser::IsMainUser(user) ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}
