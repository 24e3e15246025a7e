/*
 * Turns throttle, desired direction and animation root motion into a desired velocity and
 * orientation for the engine's air vehicle controller, and carries that state through network and
 * memory-card records. Move runs the base step and the network correction, then
 * UpdateDesiredMotion, then hands the results to the engine controller. The desired angles and
 * move direction live in the entity's common controller state, the throttle in this object. Each
 * kind of record has a struct whose read order must match its writer, and SkipMovement uses the
 * same structs to advance the stream.
 */
#include "game/entity/gcAirVehicleController.h"

#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eAirVehicleController.h"
#include "engine/controller/eAirVehicleControllerConfig.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcVehicleRecordFields.h"
#include "math/mBasis.h"
#include "math/mQuat.h"

#include <cmath>

C_REFLECTED_TYPE(gcAirVehicleController, "Air Vehicle Controller", 0x9525D5DE, &gcAirVehicleController::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcAirVehicleControllerTemplate, "Air Vehicle Controller Template", 0x1442CF4A,
                 &gcAirVehicleControllerTemplate::New, nullptr, nullptr, 0)

using namespace gcControllerAngles;
using namespace gcVehicleRecordFields;

namespace
{
// Animation flags: the root translation drives the motion, the root
// rotation the orientation, and the velocity is to be taken exactly.
constexpr uint8_t kAnimDrivesTranslation = 0x02;
constexpr uint8_t kAnimDrivesRotation = 0x10;
constexpr uint8_t kAnimExactVelocity = 0x40;

// A handle that no longer resolves counts as no animation.
uint8_t AnimationFlags(const gcEntity* entity)
{
    // The object comes back untyped, so its type is checked before the cast.
    const cObject* animation = entity->GetAnimation().cHandle::Get();
    return animation && animation->IsA(eAnimation::Type()) ? static_cast<const eAnimation*>(animation)->GetFlags() : 0;
}

// The network form of the movement, in the order WriteNetMovement writes it. The move direction is
// present only for a nonzero throttle and the velocity only for an awake vehicle, so reader and
// writer must branch alike or every later field is read from the wrong place.
struct NetRecord
{
    mVec3 position{0.0f, 0.0f, 0.0f};
    mVec3 hpr{0.0f, 0.0f, 0.0f};
    float throttle = 0.0f;
    mVec3 desired{0.0f, 0.0f, 0.0f};
    bool hasMove = false;
    float moveHeading = 0.0f, movePitch = 0.0f;
    int shape = 0;
    bool asleep = false;
    mVec3 linear{0.0f, 0.0f, 0.0f};

    void Read(cInStream& in)
    {
        position = ReadFixed(in, kPositionInt, kPositionFrac, true);
        hpr = ReadFixed(in, kAngleInt, kAngleFrac, true);
        in.Read(throttle, kThrottleInt, kThrottleFrac, true);
        desired = ReadFixed(in, kAngleInt, kAngleFrac, true);
        // The decoded throttle is the number the writer tested.
        hasMove = throttle != 0.0f;
        if (hasMove)
        {
            in.Read(moveHeading, kAngleInt, kAngleFrac, true);
            in.Read(movePitch, kAngleInt, kAngleFrac, true);
        }
        in.Read(shape, kShapeBits, true);
        // The flag decides whether a velocity follows; when it is set, linear keeps its zero
        // default.
        in.Read(asleep);
        if (!asleep)
            linear = ReadFixed(in, kVelocityInt, kVelocityFrac, false);
    }
    // Optional fields that were not read hold zero and so pass. The using-declaration is needed
    // because this member's name hides the namespace overloads that test vectors.
    bool IsFinite() const
    {
        using gcVehicleRecordFields::IsFinite;
        return IsFinite(position) && IsFinite(hpr) && std::isfinite(throttle) && IsFinite(desired) &&
               std::isfinite(moveHeading) && std::isfinite(movePitch) && IsFinite(linear);
    }
};

// The memory-card form: raw floats and the whole basis instead of fixed-point angles. The move
// direction is stored whatever the throttle is, so no field before the bodies is conditional.
struct MemCardRecord
{
    mOCS pose = mOCS::Identity();
    float throttle = 0.0f;
    mVec3 desired{0.0f, 0.0f, 0.0f};
    float moveHeading = 0.0f, movePitch = 0.0f;
    int shape = 0;
    gcVehicleController::SavedBodies bodies;

    void Read(cInStream& in)
    {
        pose.position = ReadRawVector(in);
        pose.basis.right = ReadRawVector(in);
        pose.basis.forward = ReadRawVector(in);
        pose.basis.up = ReadRawVector(in);
        in.Read(throttle, true);
        in.Read(desired.x, true);
        in.Read(desired.y, true);
        in.Read(desired.z, true);
        in.Read(moveHeading, true);
        in.Read(movePitch, true);
        in.Read(shape, kShapeBits, true);
        bodies.Read(in);
    }
    bool IsFinite() const
    {
        using gcVehicleRecordFields::IsFinite;
        return IsFinite(pose.position) && IsFinite(pose.basis.right) && IsFinite(pose.basis.forward) &&
               IsFinite(pose.basis.up) && std::isfinite(throttle) && IsFinite(desired) &&
               std::isfinite(moveHeading) && std::isfinite(movePitch) && bodies.IsFinite();
    }
};
} // namespace

bool gcAirVehicleController::Read(cFile& file, cMemPool* pool) { return ReadKindBlock(file, pool); }

const cType* gcAirVehicleController::GetPhysicsControllerType() const { return eAirVehicleController::Type(); }

eAirVehicleController* gcAirVehicleController::GetAirVehicle() const
{
    // The cast makes no check of its own; it relies on GetVehicle giving either null or a
    // controller of the type GetPhysicsControllerType names.
    return static_cast<eAirVehicleController*>(GetVehicle());
}

// ---------------------------------------------------------------------------
// Steps

void gcAirVehicleController::UpdateDesiredMotion(cTimeValue step, mVec3* velocity, bool* exact, bool* fromAnimation)
{
    // Without an entity or its common state, the outputs keep the values the caller gave them.
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    const uint8_t flags = AnimationFlags(entity);
    const bool translation = (flags & kAnimDrivesTranslation) != 0;
    const bool rotation = (flags & kAnimDrivesRotation) != 0;
    RefreshLocalToWorld(entity);
    const mBasis basis = entity->GetLocalToWorld().basis;

    mVec3 delta(0.0f, 0.0f, 0.0f);
    mQuat turn = mQuat::Identity();
    const eDynamicModel* model = entity->GetModel();
    // One call gives both the translation and the rotation. Without a model they stay zero and
    // identity, so a translation-driven entity gets no velocity and a rotation-driven one no turn.
    if ((translation || rotation) && model)
        model->CalcMeshRootDelta(step, &delta, &turn);

    if (translation)
    {
        delta.Scale(state->m_speedScale);
        // Only the forward part follows the throttle.
        mVec3 displacement;
        // delta is in the entity's own axes and is brought to world space here. With a throttle of
        // 0.5, a forward delta of 2 counts as 1, while a sideways delta of 2 stays 2.
        displacement.AddScaled(basis.right, delta.x, basis.forward, delta.y * m_throttle, basis.up, delta.z);
        // Distance per step becomes distance per second: 0.5 covered in 0.05 seconds gives 10. The
        // step must not be zero, which Move ensures by returning early.
        velocity->Scale(displacement, 1.0f / step.GetSeconds());
        *exact = (flags & kAnimExactVelocity) != 0;
    }
    else
    {
        const eAirVehicleController* vehicle = GetAirVehicle();
        const eAirVehicleControllerConfig* config = vehicle ? vehicle->CurrentAirConfig() : nullptr;
        const float maxSpeed = config ? config->m_maxSpeed : 0.0f;
        // A throttle of 0.5 and a top speed of 40 give 20 along the desired direction. Without a
        // config the top speed is zero, and so is the velocity.
        velocity->Scale(DirectionOf(state->m_desiredMoveHeading, state->m_desiredMovePitch), m_throttle * maxSpeed);
    }

    *fromAnimation = rotation;
    // The flag is already set, so an entity controlled elsewhere still reports animation-driven
    // orientation, but its desired angles stay as they were last set, for instance by
    // ReadNetMovement.
    if (!rotation || !entity->IsLocallyControlled())
        return;
    // The present basis turned by the root rotation in its own frame.
    mBasis q;
    q.SetQuat(turn);
    mBasis turned;
    // Each axis of q is expressed in the entity's frame, so its components weight the present
    // axes. For an identity turn q[0] is (1, 0, 0), and turned[0] is simply basis.right.
    for (int i = 0; i < 3; ++i)
        turned[i].AddScaled(basis.right, q[i].x, basis.forward, q[i].y, basis.up, q[i].z);
    // The result replaces the shared desired angles, which Move then hands to the engine
    // controller and both record writers store.
    turned.GetHPR(&state->m_desiredWorldHPR);
}

void gcAirVehicleController::Move(cTimeValue step)
{
    // UpdateDesiredMotion divides by the step's length, so an empty step must not reach it.
    if (static_cast<int>(step) <= 0)
        return;
    gcEntityController::Move(step);
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    eAirVehicleController* vehicle = GetAirVehicle();
    // This runs before the test for a vehicle, so it is also called with null pointers while no
    // engine controller is installed and has to accept them.
    ApplyNetCorrection(step, vehicle, vehicle ? vehicle->GetVehicleBody() : nullptr);
    if (!vehicle)
        return;

    mVec3 velocity(0.0f, 0.0f, 0.0f);
    bool exact = false;
    bool fromAnimation = false;
    UpdateDesiredMotion(step, &velocity, &exact, &fromAnimation);

    RefreshLocalToWorld(entity);
    mVec3 hpr;
    entity->GetLocalToWorld().basis.GetHPR(&hpr);
    // Taken after UpdateDesiredMotion, so it includes any turn the animation has just added.
    const mVec3& desired = state->m_desiredWorldHPR;
    // All three axes count; differences across the +-180 seam are small.
    const bool moving = velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f;
    // For example, headings of 179.95 and -179.98 differ by 359.93, which wraps to 0.07 in size
    // and stays within the tolerance of 0.1.
    const bool off = std::fabs(WrapDifference(hpr.x - desired.x)) > kHoldTolerance ||
                     std::fabs(WrapDifference(hpr.y - desired.y)) > kHoldTolerance ||
                     std::fabs(WrapDifference(hpr.z - desired.z)) > kHoldTolerance;
    // The vehicle is woken only when it has something to do. With power off, or with no velocity
    // wanted and the angles already held, its sleep state is left alone.
    if (m_powerEnabled && (moving || off))
        vehicle->ForceSleepState(false, true);

    // The inputs are set even when they are zero or the vehicle was not woken, so the velocity and
    // flags of an earlier step do not linger.
    vehicle->EnablePower(m_powerEnabled);
    vehicle->m_desiredHPR = desired;
    vehicle->m_desiredVelocity = velocity;
    vehicle->m_setVelocityDirectly = exact;
    vehicle->m_setOrientationDirectly = fromAnimation;
}

// ---------------------------------------------------------------------------
// The movement records

void gcAirVehicleController::WriteMovement(cOutStream& out, bool memoryCard, bool network, bool full) const
{
    // The network form wins when both flags are set, and neither flag means no record.
    // ReadMovement and SkipMovement must choose in the same order.
    if (network)
        WriteNetMovement(out, full);
    else if (memoryCard)
        WriteMemCardMovement(out);
}

void gcAirVehicleController::ReadMovement(cInStream& in, bool memoryCard, bool network, bool full)
{
    if (network)
        ReadNetMovement(in, full);
    else if (memoryCard)
        ReadMemCardMovement(in);
}

void gcAirVehicleController::SkipMovement(cInStream& in, bool memoryCard, bool network, bool) const
{
    // The length of a network record depends on its contents, so it has to be parsed to be passed
    // over; the temporary is then dropped.
    if (network)
    {
        NetRecord record;
        record.Read(in);
    }
    else if (memoryCard)
    {
        MemCardRecord record;
        record.Read(in);
    }
}

void gcAirVehicleController::WriteNetMovement(cOutStream& out, bool) const
{
    const gcEntity* entity = GetEntity();
    const gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    const eAirVehicleController* vehicle = GetAirVehicle();
    if (!state || !vehicle)
        return;
    RefreshLocalToWorld(entity);
    const mOCS& frame = entity->GetLocalToWorld();
    mVec3 hpr;
    frame.basis.GetHPR(&hpr);
    WriteFixed(out, frame.position, kPositionInt, kPositionFrac, true);
    WriteFixed(out, hpr, kAngleInt, kAngleFrac, true);
    out.Write(m_throttle, kThrottleInt, kThrottleFrac, true);
    WriteFixed(out, state->m_desiredWorldHPR, kAngleInt, kAngleFrac, true);
    // Decided on the throttle as encoded, as the reader decides it.
    if (EncodesNonZeroThrottle(out, m_throttle))
    {
        out.Write(state->m_desiredMoveHeading, kAngleInt, kAngleFrac, true);
        out.Write(state->m_desiredMovePitch, kAngleInt, kAngleFrac, true);
    }
    out.Write(vehicle->GetCurrentShape(), kShapeBits, true);
    const bool asleep = vehicle->IsSleeping();
    out.Write(asleep);
    if (asleep)
        return;
    // Only an awake vehicle gets here. One without a body writes a zero velocity, because the
    // reader expects the field once the sleep flag is false.
    const eRigidBodyState* body = vehicle->GetVehicleBody();
    WriteFixed(out, body ? body->m_linearVelocity : mVec3::Zero(), kVelocityInt, kVelocityFrac, false);
}

void gcAirVehicleController::ReadNetMovement(cInStream& in, bool full)
{
    NetRecord record;
    record.Read(in);
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    eAirVehicleController* vehicle = GetAirVehicle();
    // The record has been consumed by now, so dropping it does not leave its fields in the stream.
    if (!state || !vehicle || in.HasOverrun() || !record.IsFinite())
        return;

    TakeNetPose(record.position, record.hpr, full);
    m_throttle = record.throttle;
    state->m_desiredWorldHPR = record.desired;
    // A zero throttle comes without a direction, so the previous one is kept; when the throttle
    // drives the motion, the velocity is zero meanwhile anyway.
    if (record.hasMove)
    {
        state->m_desiredMoveHeading = record.moveHeading;
        state->m_desiredMovePitch = record.movePitch;
    }
    // The index comes from the stream and is checked before use. The controller must also be
    // activated, a condition the memory-card reader does not have.
    if (vehicle->IsActivated() && NamesShape(*vehicle, record.shape))
        vehicle->ChangeShape(record.shape, mVec3::Zero(), false);

    // The velocity change goes in without waking the body.
    eRigidBodyState* body = vehicle->GetVehicleBody();
    if (!body)
        return;
    mVec3 linear;
    // The impulse is the difference to the present velocity: a recorded 5 against a present 3
    // gives 2. A sleeping record aims at zero, so the body's whole velocity is cancelled.
    linear.Sub(record.asleep ? mVec3::Zero() : record.linear, body->m_linearVelocity);
    vehicle->ApplyPrecomputedImpulse(body->m_stateIndex, linear, mVec3::Zero());
}

// The order of fields must match MemCardRecord::Read, since nothing in the record marks where a
// field begins.
void gcAirVehicleController::WriteMemCardMovement(cOutStream& out) const
{
    const gcEntity* entity = GetEntity();
    const gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    const eAirVehicleController* vehicle = GetAirVehicle();
    if (!state || !vehicle)
        return;
    RefreshLocalToWorld(entity);
    const mOCS& frame = entity->GetLocalToWorld();
    WriteRawVector(out, frame.position);
    WriteRawVector(out, frame.basis.right);
    WriteRawVector(out, frame.basis.forward);
    WriteRawVector(out, frame.basis.up);
    out.Write(m_throttle, true);
    out.Write(state->m_desiredWorldHPR.x, true);
    out.Write(state->m_desiredWorldHPR.y, true);
    out.Write(state->m_desiredWorldHPR.z, true);
    out.Write(state->m_desiredMoveHeading, true);
    out.Write(state->m_desiredMovePitch, true);
    out.Write(vehicle->GetCurrentShape(), kShapeBits, true);
    SavedBodies::Write(out, vehicle);
}

void gcAirVehicleController::ReadMemCardMovement(cInStream& in)
{
    MemCardRecord record;
    record.Read(in);
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    eAirVehicleController* vehicle = GetAirVehicle();
    if (!state || !vehicle || in.HasOverrun() || !record.IsFinite())
        return;

    // The pose, the shape and the sleep state are restored before the bodies, so that none of
    // those steps can overwrite the body state applied last.
    entity->SnapTo(record.pose, true, false);
    m_throttle = record.throttle;
    state->m_desiredWorldHPR = record.desired;
    state->m_desiredMoveHeading = record.moveHeading;
    state->m_desiredMovePitch = record.movePitch;
    if (NamesShape(*vehicle, record.shape))
        vehicle->ChangeShape(record.shape, mVec3::Zero(), false);
    // Unlike the ground vehicle, the air vehicle's sleep change keeps the
    // bodies' sleep counters.
    vehicle->ForceSleepState(record.bodies.asleep, false);
    record.bodies.Apply(*vehicle);
}
