// The primary controllers' root motion and orientation: the animation's
// root translation becomes the move toward the desired direction of travel,
// and the orientation turns toward the desired one.
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicModel.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "math/mBasis.h"

#include <algorithm>
#include <cmath>

using namespace gcControllerAngles;

namespace
{
// Animation flags: the root translation applies as animated; the root
// rotation drives the orientation.
constexpr uint8_t kAnimRootAsAnimated = 0x02;
constexpr uint8_t kAnimRootTurns = 0x10;
constexpr float kMinRootMotionSquared = 1e-10f;
constexpr float kMinVelocitySquared = 0.00001f;
constexpr float kTurnSnap = 0.00001f;

// Heading 0 with pitch 0 gives (0, 1, 0), and heading 90 gives (-1, 0, 0), so headings grow from
// +y toward -x. The result has length 1, which lets the caller scale it by a distance directly.
mVec3 Direction(float heading, float pitch)
{
    const float h = heading * kRadiansPerDegree;
    const float p = pitch * kRadiansPerDegree;
    return mVec3(-std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p));
}

// Into [-180, 180] by one turn.
float WrapHalfTurn(float angle)
{
    // One turn is enough for the difference or sum of two angles that each lie in [-180, 180]: 190
    // becomes -170, and -340 becomes 20. An input beyond 540 either way would still be out of
    // range.
    if (angle > 180.0f)
        return angle - 360.0f;
    if (angle < -180.0f)
        return angle + 360.0f;
    return angle;
}

// Answers 0 when the entity has no animation or the handle leads to another kind of object, so the
// callers then take the paths for unflagged animations.
uint8_t AnimationFlags(const gcEntity* entity)
{
    const cObject* animation = entity->GetAnimation().cHandle::Get();
    return animation && animation->IsA(eAnimation::Type()) ? static_cast<const eAnimation*>(animation)->GetFlags() : 0;
}

bool IsIdentity(const mQuat& q)
{
    return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f;
}
} // namespace

// Takes the root delta of this step from the model and hands it on. Without a model the delta
// stays zero and identity, so the pose does not travel, but the damped turn still runs.
void gcEntityController::UpdateLocalToWorld(cTimeValue step, mOCS* pose, mVec3* hpr)
{
    mVec3 rootTranslation(0.0f, 0.0f, 0.0f);
    mQuat rootRotation = mQuat::Identity();
    const gcEntity* entity = GetEntity();
    if (entity && entity->GetModel())
        entity->GetModel()->CalcMeshRootDelta(step, &rootTranslation, &rootRotation);
    UpdateLocalToWorld(rootTranslation, rootRotation, pose, hpr);
}

// Builds the next pose without moving the entity: position and basis start as the current ones and
// are replaced independently. Without a common state neither output is written, so callers have to
// initialise them.
void gcEntityController::UpdateLocalToWorld(const mVec3& rootTranslation, const mQuat& rootRotation, mOCS* pose,
                                            mVec3* hpr)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    RefreshLocalToWorld(entity);
    const mOCS current = entity->GetLocalToWorld();
    *pose = current;
    const uint8_t animationFlags = AnimationFlags(entity);

    if (!state->IsLerping() && rootTranslation.LengthSquared() > kMinRootMotionSquared)
    {
        mVec3 move;
        // Root motion as animated is turned from the entity's frame into the world by the current
        // basis. The speed scale, the holds and the frame distance limit have no part in this
        // branch.
        if (animationFlags & kAnimRootAsAnimated)
            move.Xform(rootTranslation, current.basis);
        else
        {
            // Travel starts from the direction of the velocity, but below about 0.003 units of
            // speed that direction means little, so the forward axis stands in.
            const mVec3& facing =
                state->m_velocity.LengthSquared() > kMinVelocitySquared ? state->m_velocity : current.basis.forward;
            const float h0 = HeadingOf(facing);
            const float p0 = PitchOf(facing);
            // Wrapping makes the travel direction swing the short way: from 170 to a desired -170
            // the raw difference is -340, which becomes 20. With a hold of 0.25 the heading is 170
            // + 0.75 * 20 = 185, which needs no wrapping because it goes straight into sine and
            // cosine.
            const float dh = WrapHalfTurn(state->m_desiredMoveHeading - h0);
            const float dp = state->m_desiredMovePitch - p0;
            const mVec3 direction = Direction(h0 + (1.0f - state->m_moveHeadingHold) * dh,
                                              p0 + (1.0f - state->m_movePitchHold) * dp);
            // Just the size of the root translation counts here; its own direction is replaced by
            // the blended one.
            float length = rootTranslation.Length() * state->m_speedScale;
            if (state->m_frameDistanceLimit >= 0.0f)
            {
                // The limit serves one move and is then reset to -1, which means no limit; a limit
                // of 0 stops the move. Clamping on both sides also covers a negative speed scale,
                // and the test above keeps the lower bound from exceeding the upper one.
                length = std::clamp(length, -state->m_frameDistanceLimit, state->m_frameDistanceLimit);
                state->m_frameDistanceLimit = -1.0f;
            }
            move.Scale(direction, length);
        }
        pose->position.Add(move);
    }

    // During a lerp that also covers orientation, the pose keeps the current basis and hpr is left
    // unwritten.
    if (state->IsLerping() && !(state->m_flags & gcEntityControllerCommonState::kLerpPositionOnly))
        return;
    if ((animationFlags & kAnimRootTurns) && entity->IsLocallyControlled())
    {
        mVec3 turned;
        current.basis.GetHPR(&turned);
        if (hpr)
            *hpr = turned;
        // With no root rotation the basis copied earlier stays untouched, which avoids a round
        // trip through angles, and the desired orientation is kept.
        if (!IsIdentity(rootRotation))
        {
            mVec3 delta;
            rootRotation.GetHPR(&delta);
            // The angles are added per component, then heading and roll are wrapped: 170 plus 30
            // gives 200, stored as -160.
            turned.Add(delta);
            turned.x = WrapHalfTurn(turned.x);
            turned.z = WrapHalfTurn(turned.z);
            pose->basis.SetHPR(turned);
            // The desired orientation follows the animated turn; otherwise the damped turn would
            // pull the entity back once the animation stops driving it.
            state->m_desiredWorldHPR = turned;
            if (hpr)
                *hpr = turned;
        }
        return;
    }
    mVec3 turned;
    current.basis.GetHPR(&turned);
    HandleHPRChange(&turned, 0, -1);
    pose->basis.SetHPR(turned);
    if (hpr)
        *hpr = turned;
}

// Moves the angles in hpr from the current orientation toward the desired one by the share that
// the damping leaves. Damping 0 arrives in one call and damping 1 holds still. The share is taken
// per call, as the time parameter is unused. Without a common state hpr is left as it was.
void gcEntityController::HandleHPRChange(mVec3* hpr, cTimeValue, int axis)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    // Without a primary controller there is no damping: the desired angles are taken whole,
    // whatever axis was asked for.
    if (!entity->GetPrimaryController())
    {
        *hpr = state->m_desiredWorldHPR;
        return;
    }
    // Axis 0, 1 or 2 picks x, y or z and leaves the other components of hpr alone; a value outside
    // that range, such as -1, handles the three together.
    const int first = axis >= 0 && axis <= 2 ? axis : 0;
    const int last = axis >= 0 && axis <= 2 ? axis : 2;
    RefreshLocalToWorld(entity);
    const mBasis& current = entity->GetLocalToWorld().basis;
    float* out = &hpr->x;
    if (!state->IsUsingDesiredLocalHPR())
    {
        mVec3 c;
        current.GetHPR(&c);
        const float* desired = &state->m_desiredWorldHPR.x;
        const float* damping = &state->m_turnDamping.x;
        const float* now = &c.x;
        for (int i = first; i <= last; ++i)
        {
            // From 170 to -170 the difference of -340 becomes 20, and damping 0.5 gives 180. The
            // result is not wrapped, so damping 0.25 gives 185. Within the snap distance the
            // desired angle is taken exactly, which ends the approach.
            float diff = desired[i] - now[i];
            if (std::fabs(diff) > 180.0f)
                diff += diff < 0.0f ? 360.0f : -360.0f;
            out[i] = std::fabs(diff) > kTurnSnap ? now[i] + (1.0f - damping[i]) * diff : desired[i];
        }
        return;
    }
    // The remaining turn in the entity's own frame, damped per axis.
    mBasis desired;
    desired.SetHPR(state->m_desiredWorldHPR);
    mBasis remaining;
    // This is the rotation that, applied before the current basis, yields the desired one.
    // Composing its damped form with the current basis below therefore turns part of the way.
    remaining.XformInv(desired, current);
    mVec3 r;
    remaining.GetHPR(&r);
    float* turn = &r.x;
    const float* damping = &state->m_turnDamping.x;
    for (int i = first; i <= last; ++i)
        turn[i] = std::fabs(turn[i]) > kTurnSnap ? (1.0f - damping[i]) * turn[i] : 0.0f;
    mBasis step;
    step.SetHPR(r);
    mBasis result;
    result.Xform(step, current);
    mVec3 resultHPR;
    result.GetHPR(&resultHPR);
    for (int i = first; i <= last; ++i)
        out[i] = (&resultHPR.x)[i];
}

// Composes the desired local angles with the current orientation and stores the world angles that
// HandleHPRChange steers by. UpdateDesiredLocalHPR is the inverse. Each overwrites what the other
// reads, so the side that was changed last must be the source.
void gcEntityController::UpdateDesiredWorldHPR()
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state || !state->IsUsingDesiredLocalHPR())
        return;
    RefreshLocalToWorld(entity);
    mBasis local;
    local.SetHPR(state->m_desiredLocalHPR);
    mBasis world;
    world.Xform(local, entity->GetLocalToWorld().basis);
    world.GetHPR(&state->m_desiredWorldHPR);
}

// Expresses the desired world angles relative to the current orientation. Like its counterpart it
// does nothing unless the state uses desired local angles.
void gcEntityController::UpdateDesiredLocalHPR()
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state || !state->IsUsingDesiredLocalHPR())
        return;
    RefreshLocalToWorld(entity);
    mBasis world;
    world.SetHPR(state->m_desiredWorldHPR);
    mBasis local;
    local.XformInv(world, entity->GetLocalToWorld().basis);
    local.GetHPR(&state->m_desiredLocalHPR);
}
