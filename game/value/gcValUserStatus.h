#pragma once
// The script value of a console user's status: a status (gcStatus) asked of
// the user its operand numbers (truncated toward zero, users 0-3). Flags are
// 1.0 or 0.0; a user outside 0-3 or a status outside the table gives 0.0.
// The game's update polls the user-changed status through the static form.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValUserStatus : public gcValue
{
    C_REFLECTED_CLASS(gcValUserStatus, gcValue)
    GC_NODE_FRAME(gcValUserStatus)
public:
    enum gcStatus : int32_t
    {
        kSignedIn = 0,
        kGuest = 1,
        kOnline = 2,
        kSigninChanged = 3,
        kSettingsChanged = 4,
        kStatusChanged = 5, // the user's identity changed
        kNone = 6,
        kSigningIn = 7,
        kMainUser = 8,
    };

    explicit gcValUserStatus(cBase* owner = nullptr) : gcValue(owner), m_user(this) {}

    float Evaluate() const override;
    // The same table without a node: status asked of user.
    static float Evaluate(int status, int user);

    int32_t GetStatus() const { return m_nStatus; }

private:
    int32_t m_nStatus = kNone;
    gcDesiredValue m_user;
};
