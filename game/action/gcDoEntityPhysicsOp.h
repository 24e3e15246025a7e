#pragma once
// Puts the bodies an entity model's simulated controller drives to sleep or
// wakes them, or locks or unlocks the model's joints. Acts only on a target
// this machine controls; the controller need not be activated.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntityPhysicsOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityPhysicsOp, gcAction)
    GC_NODE_FRAME(gcDoEntityPhysicsOp)
public:
    // Any other operation does nothing and fails.
    enum : int32_t
    {
        kOpSleep = 0,
        kOpLockJoints = 1,
    };

    explicit gcDoEntityPhysicsOp(cBase* owner = nullptr);

    // 1 when the operation was made; 0 without a locally controlled target
    // with a simulated controller, for joint locks on a character's
    // controller and for unknown operations.
    float Evaluate() const override;

    int32_t m_nOp = kOpSleep;
    gcDesiredEntity m_entity;
    // Non-zero: sleep or lock; zero: wake or unlock.
    gcDesiredValue m_value;
};
