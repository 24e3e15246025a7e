#pragma once
// Drives the console-user service: sign-in requests, the signing-in flag
// and the masks that record user changes.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoUserOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoUserOp, gcAction)
    GC_NODE_FRAME(gcDoUserOp)
public:
    enum eOperation : int32_t
    {
        kSignIn = 0,
        kNone = 1,
        kClearChanges = 2,
        kSigningIn = 3,
        kSignInMainUser = 4,
        kSignInSubUser = 5,
        kSignInOnline = 6,
    };

    explicit gcDoUserOp(cBase* owner = nullptr) : gcAction(owner), m_user(this) {}

    // 0.0 always. The user operand, truncated, is a user count (sign in), a
    // flag (signing in) or a user index, which must be 0 to 3 (else nothing
    // happens); the operation evaluates it once more.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    gcDesiredValue& GetUser() { return m_user; }

private:
    int32_t User() const;

    int32_t m_nOperation = kSignIn;
    gcDesiredValue m_user;
};
