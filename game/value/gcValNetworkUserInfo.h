#pragma once
// The script value of the network users: their number, and whether a user
// sees another as online, playing or invited. The user operands are
// truncated toward zero. This console has no online service: every answer
// is 0.0.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValNetworkUserInfo : public gcValue
{
    C_REFLECTED_CLASS(gcValNetworkUserInfo, gcValue)
    GC_NODE_FRAME(gcValNetworkUserInfo)
public:
    enum eMode : int32_t
    {
        kUsers = 0,
        kOnline = 1,
        kPlaying = 2,
        kInvited = 3,
    };

    explicit gcValNetworkUserInfo(cBase* owner = nullptr) : gcValue(owner), m_user(this), m_otherUser(this) {}

    float Evaluate() const override;

    int32_t GetMode() const { return m_nMode; }

private:
    int32_t m_nMode = kUsers;
    gcDesiredValue m_user;
    gcDesiredValue m_otherUser;
};
