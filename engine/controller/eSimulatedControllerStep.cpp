// What a simulated controller does to its bodies in each physics sub-step:
// forces and velocities, the joints' rows, and the new poses with their
// speed limits, the energy taken from error correction and the snapping of
// jointed bodies.
#include "engine/controller/eSimulatedController.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eJoint.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "math/mMath.h"
#include "math/mQuat.h"

namespace
{
using B = eRigidBodyState;

constexpr float kMaxLinearSpeed = 500.0f;
constexpr float kMaxAngularSpeed = 50.0f;
// Serves both as the shortest time step worth integrating and as the speed below which a direction
// can't be had by division.
constexpr float kSmall = 1e-5f;
// The share of the turning energy that error correction may take back.
constexpr float kRotationalEnergyShare = 0.01f;

// Reads the flags directly, so the body must not be null.
bool IsAwake(const B* body)
{
    return !(body->GetFlags() & B::kFlagAsleep);
}

bool IsZero(const mVec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// A world vector taken into the body's frame, scaled component by
// component by the inverse inertia and carried back.
mVec3 ApplyInverseInertia(const mVec3& v, const mBasis& basis, const mVec3& invInertia)
{
    mVec3 local;
    local.XformInv(v, basis);
    local.CompMult(invInertia);
    mVec3 world;
    world.Xform(local, basis);
    return world;
}
} // namespace

// Clears the depth of every state, sleeping ones included, so that no value from an earlier step
// is carried over.
void eSimulatedController::PrePhysicsStep(float)
{
    for (int i = 0; i < m_nStates; ++i)
        if (m_states[i])
            m_states[i]->m_penetrationDepth = 0.0f;
}

// Adds gravity as a force and clears the in-fluid flag. It has to run before AddFluidForcesToBody,
// which sets that flag again, and before IntegrateVelocity, which reads it.
void eSimulatedController::AddExternalForces(float, float gravity)
{
    float scale = 1.0f;
    if (m_pTemplate && m_pTemplate->IsA(eSimulatedControllerTemplate::Type()))
        scale = static_cast<const eSimulatedControllerTemplate*>(m_pTemplate)->m_gravityScale;
    mVec3 g;
    g.Scale(m_gravityDirection, gravity * scale);
    for (int i = 0; i < m_nStates; ++i)
    {
        eSimulatedState* state = m_states[i];
        eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
        // Zero inverse mass is left out because the weight below divides by it.
        if (!body || !body->m_pShape || !IsAwake(body) || !body->GetsPhysicsIntegration() ||
            body->m_pShape->m_invMass == 0.0f)
            continue;
        // The force is mass times gravity, so the inverse mass in IntegrateVelocity cancels out
        // and all bodies fall alike: gravity 10 on an inverse mass of 0.25 gives a force of 40,
        // and 40 * 0.25 is 10 again.
        if (m_bGravityEnabled)
            state->m_force.AddScaled(g, 1.0f / body->m_pShape->m_invMass);
        // Done even with gravity switched off, since the fluid state must be found afresh in any
        // case.
        body->SetFlagsOnOff(0, B::kFlagForced);
    }
}

// Damps the old velocity, then adds this sub-step's forces and torques. Velocity 10 with scale
// 0.99, force 40, inverse mass 0.25 and a dt of 0.01 gives 9.9 + 0.1 = 10. The poses are left to
// IntegrateLocalToWorld.
void eSimulatedController::IntegrateVelocity(float dt)
{
    for (int i = 0; i < m_nStates; ++i)
    {
        eSimulatedState* state = m_states[i];
        eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
        if (!body || !body->m_pShape || !IsAwake(body) || !body->GetsPhysicsIntegration())
            continue;
        // A model outside any room has its bodies stopped, so they don't gather speed while they
        // can't be moved.
        if (!m_pModel || !m_pModel->GetPrimaryRoom())
        {
            body->m_linearVelocity = mVec3::Zero();
            body->m_angularVelocity = mVec3::Zero();
            continue;
        }
        const eShape& shape = *body->m_pShape;
        const bool inFluid = (body->GetFlags() & B::kFlagForced) != 0;
        // These scales are applied once per call and don't depend on dt, so a different number of
        // sub-steps changes how strong the damping is.
        const float linear = inFluid ? shape.m_fluidLinearVelocityScale : shape.m_linearVelocityScale;
        const float angular = inFluid ? shape.m_fluidAngularVelocityScale : shape.m_angularVelocityScale;
        body->m_linearVelocity.Scale(linear);
        body->m_linearVelocity.AddScaled(state->m_force, shape.m_invMass * dt);
        mVec3 alpha = mVec3::Zero();
        // The inertia is diagonal only in body axes, so the world torque is rotated in and out
        // again. Without torque that work is skipped.
        if (!IsZero(state->m_torque))
            alpha = ApplyInverseInertia(state->m_torque, body->GetOrientation(), shape.m_invInertia);
        body->m_angularVelocity.Scale(angular);
        body->m_angularVelocity.AddScaled(alpha, dt);
    }
}

// Call this only after IntegrateLocalToWorld, which still reads force and torque after
// IntegrateVelocity has used them. Sleeping bodies are cleared too, so nothing stored on them acts
// when they wake.
void eSimulatedController::ClearExternalForces()
{
    for (int i = 0; i < m_nStates; ++i)
    {
        if (!m_states[i])
            continue;
        m_states[i]->m_force = mVec3::Zero();
        m_states[i]->m_torque = mVec3::Zero();
    }
}

// Shortens the vector and keeps its direction: a speed of 1000 is scaled by 0.5. Comparing squares
// saves the square root for bodies within the limit.
void eSimulatedController::HardClampVelocities(eRigidBodyState* body)
{
    const float v2 = body->m_linearVelocity.LengthSquared();
    if (v2 > kMaxLinearSpeed * kMaxLinearSpeed)
        body->m_linearVelocity.Scale(kMaxLinearSpeed / mSqrt(v2));
    const float w2 = body->m_angularVelocity.LengthSquared();
    if (w2 > kMaxAngularSpeed * kMaxAngularSpeed)
        body->m_angularVelocity.Scale(kMaxAngularSpeed / mSqrt(w2));
}

// Finds the body through the model's collision index, which is not the index of a state;
// StateIndexOf leads from the body to that. Without a model the result is null.
eRigidBodyState* eSimulatedController::JointBody(int collider) const
{
    eRigidBodyState* body = nullptr;
    if (m_pModel)
        m_pModel->GetCollisionInfoFromIndex(collider, &body);
    return body;
}

// Brings each active joint's frames and values up to date from the current body poses, then lets
// the joint add its rows to the solver. The frames must come first, because both joint calls work
// from them.
void eSimulatedController::AddConstraints(eConstraintSolver* solver, float dt)
{
    if (!m_pModel)
        return;
    for (int j = 0; j < m_pModel->GetNumJointStates(); ++j)
    {
        eJointState* state = m_pModel->GetJointState(j);
        if (!state || !state->m_active || !state->m_pJoint)
            continue;
        eRigidBodyState* a = JointBody(state->m_bodyA);
        eRigidBodyState* b = state->m_bodyB >= 0 ? JointBody(state->m_bodyB) : nullptr;
        // A negative m_bodyB means a joint held to the world. A valid index that finds no body is
        // a different case and must not be treated as one.
        if (!a || (state->m_bodyB >= 0 && !b))
            continue;
        if (!a->GetsPhysicsIntegration() && b && !b->GetsPhysicsIntegration())
            continue;
        // One awake body is enough to keep the joint solved; it is skipped only if no body of it
        // is awake.
        if (!IsAwake(a) && (!b || !IsAwake(b)))
            continue;
        const eJoint& joint = *state->m_pJoint;
        state->m_worldFrameA.Xform(joint.m_localFrameA, a->GetLocalToWorld());
        // For a joint held to the world, frame B isn't recomputed. It keeps the anchor that is
        // stored in the joint state, which SnapConstraints can move.
        if (b)
            state->m_worldFrameB.Xform(joint.m_localFrameB, b->GetLocalToWorld());
        joint.ComputeJointState(state->m_values, a, b, state->m_worldFrameA, state->m_worldFrameB, state->m_locked,
                                state->m_locked && state->m_capture);
        // Cleared after use, so a locked joint captures once and then holds that pose instead of
        // following the body.
        state->m_capture = false;
        joint.AddConstraints(solver, a, b, state, dt);
    }
}

// Moves the world anchor of each single-body joint to where the body's own anchor is now. After a
// body has been placed elsewhere this keeps the joint from pulling it back to the old spot. Joints
// between two bodies need nothing, as AddConstraints recomputes both of their frames.
void eSimulatedController::SnapConstraints()
{
    if (!m_pModel)
        return;
    for (int j = 0; j < m_pModel->GetNumJointStates(); ++j)
    {
        eJointState* state = m_pModel->GetJointState(j);
        if (!state || !state->m_pJoint || state->m_bodyB >= 0)
            continue;
        if (const eRigidBodyState* a = JointBody(state->m_bodyA))
            state->m_worldFrameB.Xform(state->m_pJoint->m_localFrameA, a->GetLocalToWorld());
    }
}

// Moves every awake body in one pass, then pulls jointed bodies together in a second. With joints
// the new poses wait in kept, because each joint needs the finished poses of both its bodies;
// without joints they are written at once. The arrays hold kMaxBodies entries, which m_nStates
// must not exceed.
void eSimulatedController::IntegrateLocalToWorld(float dt)
{
    if (dt <= kSmall)
        return;
    const ePhysics* world = ePhysics::Get();
    const float ticks = static_cast<float>(world ? world->GetTicksPerFrame() : ePhysics::kDefaultSubSteps);
    const float gravity = world ? world->GetGravity() : ePhysics::kDefaultGravity;
    const bool joints = DrivesJoints();
    mOCS kept[kMaxBodies];
    bool marked[kMaxBodies] = {};

    for (int i = 0; i < m_nStates; ++i)
    {
        eSimulatedState* state = m_states[i];
        eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
        if (!body)
            continue;
        // Stored before any test can skip the body, because the joint pass also reads the poses of
        // sleeping and unmoved bodies.
        kept[i] = body->GetLocalToWorld();
        body->SetLastLocalToWorld(body->GetLocalToWorld());
        if (!IsAwake(body) || (body->GetFlags() & B::kFlagNoIntegration))
            continue;
        // An awake body carries this flag after each sub-step, which keeps ForceSleepState from
        // waking its surroundings on its account until it has slept again.
        body->SetFlagsOnOff(B::kFlagForcedWakeOnly, 0);
        if (!body->GetsPhysicsIntegration() || !body->m_pShape)
            continue;
        if (!m_pModel || !m_pModel->GetPrimaryRoom())
        {
            body->m_linearVelocity = mVec3::Zero();
            body->m_angularVelocity = mVec3::Zero();
            state->UpdateSleeping();
            continue;
        }
        const eShape& shape = *body->m_pShape;

        // Turning limit: the angle whose tangent is the inner radius over the
        // radius, in degrees, times the sub-steps, against the speed in
        // radians per second.
        const float limit = mATan2(shape.m_minAxis, shape.GetShapeRadius()) * ticks;
        const float w = body->m_angularVelocity.Length();
        if (w > limit && w > kSmall)
            body->m_angularVelocity.Scale(limit / w);
        // Follows the turning limit, so the lower of the two bounds on the spin holds.
        HardClampVelocities(body);

        // Position.
        const mOCS& frame = body->GetLocalToWorld();
        mVec3 v = body->m_linearVelocity;
        // The correction velocities move the pose but are never added to m_linearVelocity, so
        // pushing a body out of another doesn't leave it flying off.
        v.Add(body->m_errcLinearVelocity);
        v.Add(body->m_unembedLinearVelocity);
        mOCS next;
        next.position = frame.position;
        next.position.AddScaled(v, dt);
        next.position.AddScaled(state->m_force, 0.5f * shape.m_invMass * dt * dt);
        // With an offset centre of mass, the position is carried to that centre for the turn and
        // back afterwards, so the body turns about its centre and not its origin. For an offset of
        // (1,0,0) at the origin, a half turn about z gives (1,0,0) - (-1,0,0), so the origin ends
        // at (2,0,0).
        const bool offset = !IsZero(shape.m_centerOfMass);
        if (offset)
        {
            mVec3 c;
            c.Xform(shape.m_centerOfMass, frame.basis);
            next.position.Add(c);
        }

        // Orientation.
        next.basis = frame.basis;
        mVec3 spin = body->m_angularVelocity;
        spin.Add(body->m_errcAngularVelocity);
        const bool torque = !IsZero(state->m_torque);
        // Without spin or torque the basis is kept bit for bit, so a body that isn't turning
        // gathers no rounding error.
        if (!IsZero(spin) || torque)
        {
            mQuat q;
            frame.basis.GetQuat(&q);
            const mQuat h(-0.5f * q.x, -0.5f * q.y, -0.5f * q.z, -0.5f * q.w);
            mQuat rate;
            rate.Mult(mQuat(spin.x, spin.y, spin.z, 1.0f), h);
            mQuat r(q.x + dt * rate.x, q.y + dt * rate.y, q.z + dt * rate.z, q.w + dt * rate.w);
            if (torque)
            {
                const mVec3 alpha = ApplyInverseInertia(state->m_torque, frame.basis, shape.m_invInertia);
                const float rate2 = rate.x * rate.x + rate.y * rate.y + rate.z * rate.z + rate.w * rate.w;
                mQuat turn;
                turn.Mult(mQuat(alpha.x, alpha.y, alpha.z, -2.0f * rate2), h);
                const float s = 0.5f * dt * dt;
                r = mQuat(r.x + s * turn.x, r.y + s * turn.y, r.z + s * turn.z, r.w + s * turn.w);
            }
            // Adding the derivative terms component by component leaves unit length, so the result
            // is normalised before it becomes a basis. If the length is zero, the old orientation
            // stays.
            const float len = mSqrt(r.Dot(r));
            if (len > 0.0f)
            {
                const float inv = 1.0f / len;
                r = mQuat(r.x * inv, r.y * inv, r.z * inv, r.w * inv);
                next.basis.SetQuat(r);
            }
        }
        if (offset)
        {
            mVec3 c;
            c.Xform(shape.m_centerOfMass, next.basis);
            next.position.Sub(c);
        }
        if (!joints)
        {
            body->SetLocalToWorld(next, true);
        }
        else
        {
            kept[i] = next;
            // Marks the slots with a newly integrated pose; only these are written back after the
            // joint pass.
            marked[i] = true;
        }

        // Energy that error correction gave the body: the height it lifted
        // the body against gravity is taken back as speed.
        const float lift = -dt * body->m_unembedLinearVelocity.Dot(m_gravityDirection);
        if (lift > 0.0f)
        {
            // The speed to be taken back. Gravity 10 and a lift of 0.4 give a budget of 2.
            const float budget = mSqrt(gravity * lift);
            mVec3 vg;
            vg.Scale(m_gravityDirection, m_gravityDirection.Dot(body->m_linearVelocity));
            // A length without sign, so motion up or down along gravity is reduced alike. With a
            // budget of 2, a speed of 0.5 is removed whole and leaves 1.5 for the turning, while a
            // speed of 5 drops to 3 and leaves nothing.
            const float along = vg.Length();
            float rest = 0.0f;
            if (along <= kSmall)
            {
                rest = budget;
            }
            else if (along < budget)
            {
                body->m_linearVelocity.Sub(vg);
                rest = budget - along;
            }
            else
            {
                // The whole budget went into the speed along gravity: none is
                // left for the turning.
                body->m_linearVelocity.AddScaled(vg, -budget / along);
            }
            const float turning = body->m_angularVelocity.Length();
            const mVec3& invI = shape.m_invInertia;
            // Each inverse inertia is a divisor below, so a body that can't turn about one of its
            // axes is left out.
            if (rest > 0.0f && turning > kSmall && invI.x != 0.0f && invI.y != 0.0f && invI.z != 0.0f)
            {
                mVec3 local;
                local.XformInv(body->m_angularVelocity, frame.basis);
                const mVec3 moment(local.x / invI.x, local.y / invI.y, local.z / invI.z);
                // Angular momentum over angular speed: the moment of inertia that counts for the
                // present axis of rotation.
                const float c = moment.Length() / turning;
                if (c > 0.0f)
                {
                    const float linearEnergy = 0.5f * shape.m_mass * rest * rest;
                    const float turningEnergy = kRotationalEnergyShare * 0.5f * c * turning * turning;
                    const float e = linearEnergy < turningEnergy ? linearEnergy : turningEnergy;
                    // The loss is capped by the energy share. At the cap, 2e/c is 0.01 times the
                    // squared speed, its root is a tenth of the speed, and the factor is 0.9, so a
                    // sub-step takes at most a tenth of the spin.
                    body->m_angularVelocity.Scale(1.0f - mSqrt(2.0f * e / c) / turning);
                }
            }
        }

        state->UpdateSleeping();
        // Corrections hold for one sub-step only; left in place, they would move the body again in
        // the next.
        body->m_errcLinearVelocity = mVec3::Zero();
        body->m_unembedLinearVelocity = mVec3::Zero();
        body->m_errcAngularVelocity = mVec3::Zero();
    }

    if (!joints || !m_pModel)
        return;
    // Jointed bodies: each joint's two anchors are pulled together, parents
    // first, moving the body further from the root (or the body held to the
    // world).
    for (int k = 0; k < m_nJoints; ++k)
    {
        const eJointState* state = m_pModel->GetJointState(m_jointOrder[k]);
        if (!state || !state->m_pJoint)
            continue;
        const int ia = StateIndexOf(JointBody(state->m_bodyA));
        const int ib = state->m_bodyB >= 0 ? StateIndexOf(JointBody(state->m_bodyB)) : -1;
        // A body that belongs to another controller has no slot here, so its joint is left out of
        // the snapping.
        if (ia < 0 || (state->m_bodyB >= 0 && ib < 0))
            continue;
        mVec3 a;
        a.Xform(state->m_pJoint->m_localFrameA.position, kept[ia]);
        mVec3 b = state->m_worldFrameB.position;
        if (ib >= 0)
            b.Xform(state->m_pJoint->m_localFrameB.position, kept[ib]);
        mVec3 d;
        d.Sub(a, b);
        const eShape* sa = m_states[ia]->m_pRigidBody->m_pShape;
        const eShape* sb = ib >= 0 ? m_states[ib]->m_pRigidBody->m_pShape : nullptr;
        // The body with the higher node index gives way. With anchors at x = 3 for A and x = 2 for
        // B, d is 1: either B moves up to 3 or A moves back to 2. Only positions change, so the
        // joint's angles stay as integrated.
        if (ib >= 0 && sa && sb && sa->m_nodeIndex < sb->m_nodeIndex)
            kept[ib].position.Add(d);
        else
            kept[ia].position.Sub(d);
    }
    // Poses are written once all joints are done, so each body is set a single time with its final
    // position.
    for (int i = 0; i < m_nStates; ++i)
        if (marked[i])
            m_states[i]->m_pRigidBody->SetLocalToWorld(kept[i], true);
}

// The index stored in the body is accepted only if that slot points back to the same body, so a
// stale index gives -1. Any slot returned therefore has a valid state and body, which the joint
// pass relies on when it reads their shapes.
int eSimulatedController::StateIndexOf(const eRigidBodyState* body) const
{
    if (!body || body->m_pController != this)
        return -1;
    const int i = body->m_stateIndex;
    return i < m_nStates && m_states[i] && m_states[i]->m_pRigidBody == body ? i : -1;
}
