/*
 * Evaluate checks the world and the operation code, evaluates the operand once and writes it to
 * the physics world or its solver. Only the counts are bounded, by CountOf; the two solver factors
 * are skipped when the world has no solver.
 */
#include "game/action/gcDoPhysicsOp.h"

#include "core/cSaturate.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "game/runtime/gcMap.h"
#include "math/mMath.h"

C_REFLECTED_TYPE(gcDoPhysicsOp, "Physics Op", 0x264, &gcDoPhysicsOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoPhysicsOp::s_members[] = {
    gcNodeField<&gcDoPhysicsOp::m_op>(),
    gcNodeField<&gcDoPhysicsOp::m_value>(),
};
constinit const gcNodeDescription gcDoPhysicsOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoPhysicsOp, gcAction)

namespace
{
// A count from a script: the value truncated toward zero, at least 1 and at
// most the bound.
int32_t CountOf(float value, int32_t bound)
{
    // Truncation comes before the bounds: with a bound of 16, 2.9 gives 2, 0.5 gives 0 and is
    // raised to 1, and 40 gives 16.
    const int32_t n = cFloatToInt(value);
    return n < 1 ? 1 : (n > bound ? bound : n);
}
} // namespace

float gcDoPhysicsOp::Evaluate() const
{
    ePhysics* physics = ePhysics::Get();
    // The range test relies on the codes running without a gap from first to last; an operation
    // added after kPenetrationCorrection is refused here until the upper end is moved.
    if (!physics || m_op < kSubSteps || m_op > kPenetrationCorrection)
        return 1.0f;
    const float value = m_value.Evaluate();
    eConstraintSolver* solver = physics->GetSolver();
    switch (m_op)
    {
    case kSubSteps: physics->m_nSubSteps = CountOf(value, kMaxSubSteps); break;
    case kVelocityIterations: physics->m_nVelocityPasses = CountOf(value, kMaxIterations); break;
    case kCorrectionIterations: physics->m_nCorrectionPasses = CountOf(value, kMaxIterations); break;
    // The map's vector keeps the sign along z while the world gets the magnitude: -9.8 stores (0,
    // 0, -9.8) and sets 9.8.
    case kGravity:
        if (gcMap* map = gcMap::s_pMap)
            *map->GetGravity() = mVec3(0.0f, 0.0f, value);
        physics->SetGravity(mAbs(value));
        break;
    case kJointLimitCorrection:
        if (solver)
            solver->m_errorCorrection = value;
        break;
    case kPenetrationCorrection:
        if (solver)
            solver->m_unembed = value;
        break;
    default: break;
    }
    return 1.0f;
}
