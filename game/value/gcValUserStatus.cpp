#include "game/value/gcValUserStatus.h"

#include "engine/platform/wii/eUser.h"

float gcValUserStatus::Evaluate(int status, int user)
{
    if (user < 0 || user >= eUser::kMaxUsers)
        return 0.0f;
    if (status == kStatusChanged)
        return (eUser::s_nUserChangedMask & (1u << user)) ? 1.0f : 0.0f;
    return 0.0f;
}
