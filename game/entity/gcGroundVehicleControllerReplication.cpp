// The ground vehicle's movement records of the network game and of save
// data. Every reader parses its whole record from the bits alone first, so
// that SkipMovement passes over exactly what ReadMovement reads and a
// record cut short changes nothing.
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eGroundVehicleController.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcGroundVehicleController.h"
#include "game/entity/gcVehicleRecordFields.h"
#include "math/mBasis.h"

using namespace gcControllerAngles;
using namespace gcVehicleRecordFields;

namespace
{
using Self = gcGroundVehicleController;

// One network record, parsed without touching the controller. Read must match WriteNetMovement
// field by field, with the same widths and conditions, or every later field shifts. Fields the
// stream leaves out keep their defaults here.
struct NetRecord
{
    mVec3 position{0.0f, 0.0f, 0.0f};
    mVec3 hpr{0.0f, 0.0f, 0.0f};
    float throttle = 0.0f;
    bool steerToMove = false;
    float moveHeading = 0.0f, movePitch = 0.0f;
    float steering = 0.0f;
    uint8_t holds = 0;
    mVec3 desired{0.0f, 0.0f, 0.0f};
    bool brake = false;
    int shape = 0;
    bool asleep = false;
    mVec3 linear{0.0f, 0.0f, 0.0f};
    mVec3 angular{0.0f, 0.0f, 0.0f};

    void Read(cInStream& in)
    {
        position = ReadFixed(in, kPositionInt, kPositionFrac, true);
        hpr = ReadFixed(in, kAngleInt, kAngleFrac, true);
        in.Read(throttle, kThrottleInt, kThrottleFrac, true);
        in.Read(steerToMove);
        // The flag just read tells which fields follow: a heading and pitch to steer by, or a
        // steering value, never both.
        if (steerToMove)
        {
            in.Read(moveHeading, kAngleInt, kAngleFrac, true);
            in.Read(movePitch, kAngleInt, kAngleFrac, true);
        }
        else
            in.Read(steering, kSteeringInt, kSteeringFrac, true);
        for (uint8_t bit : {Self::kHoldHeading, Self::kHoldPitch, Self::kHoldRoll})
        {
            bool on = false;
            in.Read(on);
            if (on)
                holds |= bit;
        }
        // One held axis is enough to bring all three angles.
        if (holds)
            desired = ReadFixed(in, kAngleInt, kAngleFrac, true);
        in.Read(brake);
        in.Read(shape, kShapeBits, true);
        in.Read(asleep);
        // A sleeping vehicle's record ends here, and both velocities stay zero.
        if (asleep)
            return;
        linear = ReadFixed(in, kVelocityInt, kVelocityFrac, false);
        angular = ReadFixed(in, kVelocityInt, kVelocityFrac, false);
    }
    bool IsFinite() const
    {
        using gcVehicleRecordFields::IsFinite;
        // The using declaration is needed because this member's name hides the namespace functions
        // it calls. Fields that were not in the stream are still zero and pass the test.
        return IsFinite(position) && IsFinite(hpr) && std::isfinite(throttle) && std::isfinite(moveHeading) &&
               std::isfinite(movePitch) && std::isfinite(steering) && IsFinite(desired) && IsFinite(linear) &&
               IsFinite(angular);
    }
};

// One saved record, parsed like NetRecord but with the pose as a position and three axes, and with
// no optional fields before the bodies. Its order must match WriteMemCardMovement.
struct MemCardRecord
{
    mOCS pose = mOCS::Identity();
    float throttle = 0.0f;
    bool steerToMove = false;
    mVec3 desired{0.0f, 0.0f, 0.0f};
    mVec3 move{0.0f, 0.0f, 0.0f}; // move heading, move pitch and the value after them
    float steering = 0.0f;
    bool brake = false;
    uint8_t holds = 0;
    int shape = 0;
    gcVehicleController::SavedBodies bodies;

    void Read(cInStream& in)
    {
        pose.position = ReadRawVector(in);
        pose.basis.right = ReadRawVector(in);
        pose.basis.forward = ReadRawVector(in);
        pose.basis.up = ReadRawVector(in);
        in.Read(throttle, true);
        in.Read(steerToMove);
        in.Read(desired.x, true);
        in.Read(desired.y, true);
        in.Read(desired.z, true);
        in.Read(move.x, true);
        in.Read(move.y, true);
        in.Read(move.z, true);
        in.Read(steering, true);
        in.Read(brake);
        // The holds come after the brake here, whereas the network record has them before it.
        for (uint8_t bit : {Self::kHoldHeading, Self::kHoldPitch, Self::kHoldRoll})
        {
            bool on = false;
            in.Read(on);
            if (on)
                holds |= bit;
        }
        in.Read(shape, kShapeBits, true);
        bodies.Read(in);
    }
    bool IsFinite() const
    {
        using gcVehicleRecordFields::IsFinite;
        // The shape index is not judged here; NamesShape tests it against the vehicle when the
        // record is applied.
        return IsFinite(pose.position) && IsFinite(pose.basis.right) && IsFinite(pose.basis.forward) &&
               IsFinite(pose.basis.up) && std::isfinite(throttle) && IsFinite(desired) && IsFinite(move) &&
               std::isfinite(steering) && bodies.IsFinite();
    }
};

// Sets or clears one bit and keeps the rest: 0x23 with bit 0x20 off gives 0x03.
uint8_t WithBit(uint8_t flags, uint8_t bit, bool on)
{
    return static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit));
}
} // namespace

void gcGroundVehicleController::WriteMovement(cOutStream& out, bool memoryCard, bool network, bool full) const
{
    // Network wins when both flags are set, and with neither flag nothing is written. The reading
    // and skipping methods test in the same order, so all three agree on the format.
    if (network)
        WriteNetMovement(out, full);
    else if (memoryCard)
        WriteMemCardMovement(out);
}

void gcGroundVehicleController::ReadMovement(cInStream& in, bool memoryCard, bool network, bool full)
{
    if (network)
        ReadNetMovement(in, full);
    else if (memoryCard)
        ReadMemCardMovement(in);
}

void gcGroundVehicleController::SkipMovement(cInStream& in, bool memoryCard, bool network, bool) const
{
    // Parses into a temporary with the same Read as the real readers and drops it, so a change to
    // a record's layout carries over to skipping. Neither the entity nor the engine controller is
    // needed.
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

// The unnamed parameter has no effect: a full record and a partial one have the same layout.
void gcGroundVehicleController::WriteNetMovement(cOutStream& out, bool) const
{
    const gcEntity* entity = GetEntity();
    const gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    const eGroundVehicleController* vehicle = GetGroundVehicle();
    if (!state || !vehicle)
        return;
    RefreshLocalToWorld(entity);
    const mOCS& frame = entity->GetLocalToWorld();
    mVec3 hpr;
    frame.basis.GetHPR(&hpr);
    WriteFixed(out, frame.position, kPositionInt, kPositionFrac, true);
    WriteFixed(out, hpr, kAngleInt, kAngleFrac, true);
    out.Write(m_throttle, kThrottleInt, kThrottleFrac, true);
    const bool steerToMove = (m_controlFlags & kSteerToMoveHeading) != 0;
    out.Write(steerToMove);
    // While steering to a heading, Move works out the steering itself, so the heading and pitch
    // are sent in its place.
    if (steerToMove)
    {
        out.Write(state->m_desiredMoveHeading, kAngleInt, kAngleFrac, true);
        out.Write(state->m_desiredMovePitch, kAngleInt, kAngleFrac, true);
    }
    else
        out.Write(m_steering, kSteeringInt, kSteeringFrac, true);
    out.Write((m_controlFlags & kHoldHeading) != 0);
    out.Write((m_controlFlags & kHoldPitch) != 0);
    out.Write((m_controlFlags & kHoldRoll) != 0);
    if (m_controlFlags & kHoldMask)
        WriteFixed(out, state->m_desiredWorldHPR, kAngleInt, kAngleFrac, true);
    out.Write((m_controlFlags & kBrake) != 0);
    out.Write(vehicle->GetCurrentShape(), kShapeBits, true);
    const bool asleep = vehicle->IsSleeping();
    out.Write(asleep);
    if (asleep)
        return;
    const eRigidBodyState* body = vehicle->GetVehicleBody();
    // Without a body zeros are written, since the reader expects both vectors whenever the vehicle
    // is awake.
    WriteFixed(out, body ? body->m_linearVelocity : mVec3::Zero(), kVelocityInt, kVelocityFrac, false);
    WriteFixed(out, body ? body->m_angularVelocity : mVec3::Zero(), kVelocityInt, kVelocityFrac, false);
}

void gcGroundVehicleController::ReadNetMovement(cInStream& in, bool full)
{
    NetRecord record;
    // Parsing comes before every test, so the stream ends up past the record even when it is
    // dropped.
    record.Read(in);
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    eGroundVehicleController* vehicle = GetGroundVehicle();
    if (!state || !vehicle || in.HasOverrun() || !record.IsFinite())
        return;

    // The only use of full: it affects how the pose is taken, while the fields below are applied
    // either way.
    TakeNetPose(record.position, record.hpr, full);
    m_throttle = record.throttle;
    m_controlFlags = WithBit(m_controlFlags, kSteerToMoveHeading, record.steerToMove);
    // The value the record does not carry keeps its old setting.
    if (record.steerToMove)
    {
        state->m_desiredMoveHeading = record.moveHeading;
        state->m_desiredMovePitch = record.movePitch;
    }
    else
        m_steering = record.steering;
    // All three hold bits are cleared first, so holds absent from the record are released: flags
    // 0x0B with holds 0x04 become 0x05.
    m_controlFlags = static_cast<uint8_t>((m_controlFlags & ~kHoldMask) | record.holds);
    if (record.holds)
        state->m_desiredWorldHPR = record.desired;
    m_controlFlags = WithBit(m_controlFlags, kBrake, record.brake);
    // The shape changes before the body is fetched, so the velocities below go to the body that is
    // current afterwards.
    if (vehicle->IsActivated() && NamesShape(*vehicle, record.shape))
        vehicle->ChangeShape(record.shape, mVec3::Zero(), false);

    eRigidBodyState* body = vehicle->GetVehicleBody();
    if (!body)
        return;
    mVec3 linear, angular;
    // The impulse takes changes in velocity, so the current velocity is subtracted: a body at 4
    // with a record of 10 gets 6. For a sleeping record the target is zero, and the same body gets
    // -4.
    linear.Sub(record.asleep ? mVec3::Zero() : record.linear, body->m_linearVelocity);
    angular.Sub(record.asleep ? mVec3::Zero() : record.angular, body->m_angularVelocity);
    vehicle->ApplyPrecomputedImpulse(body->m_stateIndex, linear, angular);
    // The vehicle is woken for a sleeping record too, where asleep only sets the target velocities
    // to zero.
    vehicle->ForceSleepState(false, true);
}

void gcGroundVehicleController::WriteMemCardMovement(cOutStream& out) const
{
    const gcEntity* entity = GetEntity();
    const gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    const eGroundVehicleController* vehicle = GetGroundVehicle();
    if (!state || !vehicle)
        return;
    RefreshLocalToWorld(entity);
    const mOCS& frame = entity->GetLocalToWorld();
    WriteRawVector(out, frame.position);
    WriteRawVector(out, frame.basis.right);
    WriteRawVector(out, frame.basis.forward);
    WriteRawVector(out, frame.basis.up);
    out.Write(m_throttle, true);
    out.Write((m_controlFlags & kSteerToMoveHeading) != 0);
    // The desired angles are saved whether or not any axis is held, unlike in the network record,
    // and the reader takes them without a condition.
    out.Write(state->m_desiredWorldHPR.x, true);
    out.Write(state->m_desiredWorldHPR.y, true);
    out.Write(state->m_desiredWorldHPR.z, true);
    out.Write(state->m_desiredMoveHeading, true);
    out.Write(state->m_desiredMovePitch, true);
    // Only the save record carries this heading; it comes back as move.z.
    out.Write(state->m_desiredLocalMoveHeading, true);
    out.Write(m_steering, true);
    out.Write((m_controlFlags & kBrake) != 0);
    out.Write((m_controlFlags & kHoldHeading) != 0);
    out.Write((m_controlFlags & kHoldPitch) != 0);
    out.Write((m_controlFlags & kHoldRoll) != 0);
    // The shape goes before the bodies, the order in which the reader parses and applies them.
    out.Write(vehicle->GetCurrentShape(), kShapeBits, true);
    SavedBodies::Write(out, vehicle);
}

void gcGroundVehicleController::ReadMemCardMovement(cInStream& in)
{
    MemCardRecord record;
    record.Read(in);
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    eGroundVehicleController* vehicle = GetGroundVehicle();
    if (!state || !vehicle || in.HasOverrun() || !record.IsFinite())
        return;

    // Nothing has been changed up to this point. The snap comes first so that the body state
    // restored at the end is not overwritten by it.
    entity->SnapTo(record.pose, true, false);
    m_throttle = record.throttle;
    m_controlFlags = WithBit(m_controlFlags, kSteerToMoveHeading, record.steerToMove);
    state->m_desiredWorldHPR = record.desired;
    state->m_desiredMoveHeading = record.move.x;
    state->m_desiredMovePitch = record.move.y;
    state->m_desiredLocalMoveHeading = record.move.z;
    m_steering = record.steering;
    m_controlFlags = WithBit(m_controlFlags, kBrake, record.brake);
    m_controlFlags = static_cast<uint8_t>((m_controlFlags & ~kHoldMask) | record.holds);
    // Unlike the network reader, this does not ask whether the vehicle is activated. An index
    // without a config leaves the current shape in place.
    if (NamesShape(*vehicle, record.shape))
        vehicle->ChangeShape(record.shape, mVec3::Zero(), false);
    // Restores the saved sleep state, where the network reader always wakes the vehicle.
    vehicle->ForceSleepState(record.bodies.asleep, true);
    // Comes last, after the snap and the shape change, so that the saved bodies are applied to the
    // shape they belong to.
    record.bodies.Apply(*vehicle);
}
