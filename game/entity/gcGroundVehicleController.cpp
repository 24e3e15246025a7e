/*
 * Feeds the engine's ground vehicle controller before physics and reports its supports afterwards.
 * Move settles steering, power and direction, wakes the vehicle when it has something to do, and
 * writes the drive flags. PostPhysicsMove reads those same drive flags to choose which desired
 * angles follow the body. The desired angles live in the entity's common controller state, which
 * both methods share with the movement records.
 */
#include "game/entity/gcGroundVehicleController.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eGroundVehicleController.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/geom/eGeom.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcStateMessages.h"
#include "math/mBasis.h"

#include <algorithm>
#include <cmath>

C_REFLECTED_TYPE(gcGroundVehicleController, "Ground Vehicle Controller", 0x29DB11F8,
                 &gcGroundVehicleController::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcGroundVehicleControllerTemplate, "Ground Vehicle Controller Template", 0x6B8ED3D5,
                 &gcGroundVehicleControllerTemplate::New, nullptr, nullptr, 0)

using namespace gcControllerAngles;

namespace
{
// The steering for a heading error: proportional up to full steering at
// 20 degrees, full beyond.
float Steer(float error)
{
    // An error of 5 degrees gives 0.25 and -30 gives -1.
    if (std::fabs(error) <= gcGroundVehicleController::kFullSteerError)
        return std::clamp(error / gcGroundVehicleController::kFullSteerError, -1.0f, 1.0f);
    return error >= 0.0f ? 1.0f : -1.0f;
}

// The support defaults when the current shape has no config for it.
constexpr float kDefaultMinSteer = -25.0f;
constexpr float kDefaultMaxSteer = 25.0f;
} // namespace

bool gcGroundVehicleController::Read(cFile& file, cMemPool* pool) { return ReadKindBlock(file, pool); }

void gcGroundVehicleController::AssignCopy(const cBase* source)
{
    // The base copy runs first and for a source of another type too; the two fields below are
    // taken only from a ground vehicle controller, which keeps the cast valid.
    gcVehicleController::AssignCopy(source);
    if (!source || source == this || !source->IsA(gcGroundVehicleController::Type()))
        return;
    const auto* other = static_cast<const gcGroundVehicleController*>(source);
    m_controlFlags = other->m_controlFlags;
    m_steering = other->m_steering;
}

const cType* gcGroundVehicleController::GetPhysicsControllerType() const { return eGroundVehicleController::Type(); }

eGroundVehicleController* gcGroundVehicleController::GetGroundVehicle() const
{
    // The cast makes no check of its own: it needs GetVehicle to give null or a controller of the
    // type that GetPhysicsControllerType names.
    return static_cast<eGroundVehicleController*>(GetVehicle());
}

// ---------------------------------------------------------------------------
// Steering

void gcGroundVehicleController::ComputeHeadingSteering(float* power)
{
    const gcEntity* entity = GetEntity();
    const gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    const eGroundVehicleController* vehicle = GetGroundVehicle();
    // On this return the steering keeps its last value and power stays as the caller set it.
    if (!state || !vehicle)
        return;
    RefreshLocalToWorld(entity);
    mVec3 hpr;
    entity->GetLocalToWorld().basis.GetHPR(&hpr);
    const float heading = hpr.x;

    // Supports that all lack power only turn toward the desired heading.
    if (vehicle->GetNumSupports() > 0 && vehicle->m_numPowered == 0)
    {
        // Power is left as it came in, so this case never reverses.
        m_steering = Steer(WrapDifference(state->m_desiredWorldHPR.x - heading));
        return;
    }

    const float error = WrapDifference(state->m_desiredMoveHeading - heading);
    const eRigidBodyState* body = vehicle->GetVehicleBody();
    // Signed speed along the body's forward axis, negative when it rolls backward. Without a body
    // it is 0, which counts as forward below.
    const float speed = body ? body->m_linearVelocity.Dot(body->GetOrientation().forward) : 0.0f;
    const eGroundVehicleControllerConfig* config = vehicle->GetGroundConfig();
    const float maxSpeed = config ? config->m_maxSpeed : 0.0f;
    // Between 90 and 135 degrees, wider the faster the vehicle moves; a
    // vehicle without a positive top speed keeps 90.
    float limit = 90.0f;
    // At speed 10 with a top speed of 20 the limit is 90 + 22.5 = 112.5. The cap keeps it at 135
    // when the vehicle exceeds its top speed.
    if (maxSpeed > 0.0f)
        limit += std::min(std::fabs(45.0f * speed / maxSpeed), 45.0f);
    // The error measured from the vehicle's rear.
    float back = error + 180.0f;
    // Brings the sum back into the +-180 range: an error of 150 gives 330, then -30.
    if (back > 180.0f)
        back -= 360.0f;
    else if (back < -180.0f)
        back += 360.0f;
    // The two tests keep the vehicle from flipping between forward and reverse near one angle.
    // With a limit of 112.5, a vehicle moving forward reverses only when the error passes 112.5,
    // while one already rolling backward stays in reverse until the error falls to 67.5, where the
    // rear is 112.5 off.
    const bool reverse = (speed >= 0.0f && std::fabs(error) > limit) || (speed < 0.0f && std::fabs(back) < limit);
    if (reverse)
    {
        // An error of 170 leaves the rear -10 off, so Steer gives -0.5. Steered supports turn the
        // body the other way when it rolls backward, hence the flip to 0.5.
        m_steering = Steer(back);
        if (vehicle->m_anySteerable)
            m_steering = -m_steering;
        *power = -m_throttle;
    }
    else
    {
        m_steering = Steer(error);
        *power = m_throttle;
    }
}

// ---------------------------------------------------------------------------
// Steps

void gcGroundVehicleController::Move(cTimeValue step)
{
    if (static_cast<int>(step) <= 0)
        return;
    gcEntityController::Move(step);
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    eGroundVehicleController* vehicle = GetGroundVehicle();
    // Comes before the frame is refreshed and read, so that any change it makes to the pose is
    // seen by the steering and hold tests below.
    ApplyNetCorrection(step, vehicle, vehicle ? vehicle->GetVehicleBody() : nullptr);

    float power = m_throttle;
    RefreshLocalToWorld(entity);
    mVec3 direction = entity->GetLocalToWorld().basis.forward;
    // Without this flag m_steering is used as it was last set, and the power acts along the
    // entity's own forward axis.
    if (m_controlFlags & kSteerToMoveHeading)
    {
        ComputeHeadingSteering(&power);
        direction = DirectionOf(state->m_desiredMoveHeading, state->m_desiredMovePitch);
    }
    if (!vehicle)
        return;

    mVec3 hpr;
    entity->GetLocalToWorld().basis.GetHPR(&hpr);
    const mVec3& desired = state->m_desiredWorldHPR;
    // Differences across the +-180 seam are small: unwrapped, a vehicle
    // holding about 180 degrees would be woken every step.
    const bool off = ((m_controlFlags & kHoldHeading) && std::fabs(WrapDifference(desired.x - hpr.x)) > kHoldTolerance) ||
                     ((m_controlFlags & kHoldPitch) && std::fabs(WrapDifference(desired.y - hpr.y)) > kHoldTolerance) ||
                     ((m_controlFlags & kHoldRoll) && std::fabs(WrapDifference(desired.z - hpr.z)) > kHoldTolerance);
    // Waking is tied to power plus a throttle or a held axis that is off, so an idle vehicle can
    // stay asleep. A desired heading of 179.95 against -179.99 is only 0.06 off and wakes nothing.
    if (m_powerEnabled && (m_throttle != 0.0f || off))
        vehicle->ForceSleepState(false, true);

    vehicle->m_desiredHPR = desired;
    vehicle->EnablePower(m_powerEnabled);
    vehicle->m_steerInput = m_steering;
    vehicle->SetVelocityScale(power, direction);
    vehicle->LockSupportPositions();
    // Works on a copy of the engine's flags so that bits other than the four set here keep their
    // values.
    uint8_t drive = vehicle->m_driveFlags;
    auto setDrive = [&drive](uint8_t bit, bool on) {
        drive = static_cast<uint8_t>(on ? (drive | bit) : (drive & ~bit));
    };
    // The masked value turns into a bool, so a control flag and its drive flag need not share a
    // bit position.
    setDrive(eGroundVehicleController::kDriveHoldHeading, m_controlFlags & kHoldHeading);
    setDrive(eGroundVehicleController::kDriveHoldPitch, m_controlFlags & kHoldPitch);
    setDrive(eGroundVehicleController::kDriveHoldRoll, m_controlFlags & kHoldRoll);
    setDrive(eGroundVehicleController::kDriveBraking, m_controlFlags & kBrake);
    vehicle->m_driveFlags = drive;
}

void gcGroundVehicleController::PostPhysicsMove(cTimeValue step)
{
    gcVehicleController::PostPhysicsMove(step);
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    const eGroundVehicleController* vehicle = GetGroundVehicle();
    if (!state || !vehicle)
        return;

    // Unheld axes follow the body.
    RefreshLocalToWorld(entity);
    mVec3 hpr;
    entity->GetLocalToWorld().basis.GetHPR(&hpr);
    // The drive flags are those given to the engine, so a control flag changed after Move takes
    // effect here only once the next Move has passed it on.
    const uint8_t drive = vehicle->m_driveFlags;
    // Following the body means that a hold switched on later starts from the current angle instead
    // of an old one.
    if (!(drive & eGroundVehicleController::kDriveHoldHeading))
        state->m_desiredWorldHPR.x = hpr.x;
    if (!(drive & eGroundVehicleController::kDriveHoldPitch))
        state->m_desiredWorldHPR.y = hpr.y;
    if (!(drive & eGroundVehicleController::kDriveHoldRoll))
        state->m_desiredWorldHPR.z = hpr.z;

    // Every support, every step, whether or not it touches anything.
    const eGroundVehicleControllerConfig* config = vehicle->GetGroundConfig();
    const eSurfacePropertyRef noSurface;
    // Both choices are existing objects, so the reference stays valid through the loop; without a
    // config it refers to the default noSurface.
    const eSurfacePropertyRef& tyre = config ? config->m_tyreSurface : noSurface;
    const int count = vehicle->GetNumSupports();
    for (int i = 0; i < count; ++i)
    {
        const eGroundVehicleSupport* support = vehicle->GetSupport(i);
        if (!support)
            continue;
        const eGroundVehicleSupportConfig* supportConfig = config ? config->GetSupport(i) : nullptr;
        // The engine measures the suspension position from the attachment
        // point, positive toward compression: the extension limit below it
        // is no compression, the compression limit above it full.
        const float extension = supportConfig ? supportConfig->m_downTravel : 0.0f;
        const float compression = supportConfig ? supportConfig->m_upTravel : 0.0f;
        const float travel = extension + compression;
        // With 0.2 of extension, 0.3 of compression and a position of 0.05 this is 0.25 / 0.5 =
        // 0.5. The travel test avoids a division by zero when there is no config.
        const float compressed = travel > 0.0f ? std::clamp((extension + support->m_position) / travel, 0.0f, 1.0f)
                                               : 0.0f;
        const float minSteer = supportConfig ? supportConfig->m_minSteer : kDefaultMinSteer;
        const float maxSteer = supportConfig ? supportConfig->m_maxSteer : kDefaultMaxSteer;
        // Runs from 1 at the minimum angle to 0 at the maximum; with the default limits an angle
        // of 0 gives 0.5. An empty range gives 1. The share is not clamped, so an angle outside
        // the limits goes outside 0 to 1.
        const float steerShare =
            maxSteer > minSteer ? 1.0f - (support->m_steerAngle - minSteer) / (maxSteer - minSteer) : 1.0f;

        // Only the position carries contact data; the axes stay those of the identity. It is
        // passed by address and has to outlive the Send below.
        mOCS contact = mOCS::Identity();
        contact.position = support->m_contactPoint;
        cBase* other = support->m_pHitGeom ? support->m_pHitGeom->GetOwner() : nullptr;
        gcEventParams params(entity, other, &contact);
        // The order is the support's index, compression, spin rate and steering share. The index
        // is the engine's own, so skipped supports leave gaps.
        gcEventStackData data(static_cast<float>(i), compressed, support->m_spinRate, steerShare);
        // Fills both enumerations from the tyre and the surface hit, so it must come before the
        // Send.
        eSurfacePropertyTable::GetPairProperties(tyre, support->m_hitSurface, &data.m_enumerations[0],
                                                 &data.m_enumerations[1]);
        entity->Send(gcStateMessages::kVehicleSupport, params, data);
    }
}
