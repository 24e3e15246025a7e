#pragma once
// Sets one global parameter of the physics world: the sub-steps per frame,
// the two solver iteration counts, gravity (the running map's aiming vector
// and the world's magnitude) or one of the solver's two correction factors.
//
// Counts are at least 1 and at most a bound (kMaxSubSteps,
// kMaxIterations), so that a script cannot stall the frame with a huge
// count; the factors and the gravity are taken as they are.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoPhysicsOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoPhysicsOp, gcAction)
    GC_NODE_FRAME(gcDoPhysicsOp)
public:
    enum eOp : int32_t
    {
        kSubSteps = 0,
        kVelocityIterations = 1,
        kCorrectionIterations = 2,
        kGravity = 3,
        kJointLimitCorrection = 4,
        kPenetrationCorrection = 5,
    };
    // The largest counts a script may set.
    static constexpr int32_t kMaxSubSteps = 16;
    static constexpr int32_t kMaxIterations = 1000;

    explicit gcDoPhysicsOp(cBase* owner = nullptr) : gcAction(owner), m_value(this) {}

    // Applies the operation when a physics world runs; 1.0 in every case.
    float Evaluate() const override;

    int32_t GetOp() const { return m_op; }
    void SetOp(int32_t op) { m_op = op; }
    gcDesiredValue& GetValue() { return m_value; }
    const gcDesiredValue& GetValue() const { return m_value; }

private:
    int32_t m_op = kSubSteps;
    gcDesiredValue m_value;
};
