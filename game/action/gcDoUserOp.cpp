/*
 * Forwards one of several sign-in operations to eUser, with a single operand whose meaning depends
 * on the operation. A first switch refuses user indices out of range, and a second one carries the
 * operation out. The operand is evaluated on entry for every operation, even those that do
 * nothing.
 */
#include "game/action/gcDoUserOp.h"

#include "core/cSaturate.h"
#include "engine/platform/wii/eUser.h"

C_REFLECTED_TYPE(gcDoUserOp, "User Operation", 0x288, &gcDoUserOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoUserOp::s_members[] = {
    gcNodeField<&gcDoUserOp::m_nOperation>(),
    gcNodeField<&gcDoUserOp::m_user>(),
};
constinit const gcNodeDescription gcDoUserOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoUserOp, gcAction)

int32_t gcDoUserOp::User() const
{
    return cFloatToInt(m_user.Evaluate());
}

float gcDoUserOp::Evaluate() const
{
    const int32_t user = User();
    switch (m_nOperation)
    {
    case kClearChanges:
    case kSignInMainUser:
    case kSignInSubUser:
    case kSignInOnline:
        // The four operations above read the operand as a user index. Sign-in takes a count and
        // signing-in a flag, so neither goes through this test.
        if (user < 0 || user >= eUser::kMaxUsers)
            return 0.0f;
        break;
    default:
        break;
    }
    switch (m_nOperation)
    {
    case kSignIn:
        eUser::SignIn(User());
        break;
    case kClearChanges:
    {
        // Each mask change evaluates the operand anew, so clearing runs it three times in all,
        // counting the one on entry.
        const int32_t again = User();
        eUser::ChangeMask(again, false, eUser::s_nUserChangedMask);
        eUser::ChangeMask(User(), false, eUser::s_nSigninChangedMask);
        break;
    }
    case kSigningIn:
        // The flag is tested after truncation: 0.5 becomes 0 and clears it, while 1.0 or -1.0 sets
        // it.
        eUser::s_bIsSigningIn = User() != 0;
        break;
    case kSignInMainUser:
        eUser::SignInMainUser(User());
        break;
    case kSignInSubUser:
        eUser::SignInSubUser(User());
        break;
    case kSignInOnline:
        eUser::SignInOnline(User());
        break;
    default:
        break;
    }
    return 0.0f;
}
