/*
 * Lets scripts read and write single settings of an entity's vehicle controller. Find goes from
 * the entity reference to its primary controller, and the variable number then selects a field, a
 * control flag or a value computed from the engine controller. Numbers that IsGroundNumber accepts
 * apply only to ground vehicles, and that test protects the later uses of the ground pointer in
 * both Evaluate and Set. Set stores power, throttle, steering and the control flags, and ignores
 * the other numbers.
 */
#include "game/value/gcValVehicleControllerVariable.h"

#include "core/cSaturate.h"
#include "core/dcast.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eAirVehicleController.h"
#include "engine/controller/eAirVehicleControllerConfig.h"
#include "engine/controller/eGroundVehicleController.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/controller/eGroundVehicleSupport.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "game/entity/gcAirVehicleController.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcGroundVehicleController.h"
#include "game/entity/gcVehicleController.h"

#include <cmath>

C_REFLECTED_TYPE(gcValVehicleControllerVariable, "Entity Vehicle Controller Variable", 0x19641E7F,
                 &gcValVehicleControllerVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValVehicleControllerVariable::s_members[] = {
    gcNodeField<&gcValVehicleControllerVariable::m_entity>(),
    gcNodeField<&gcValVehicleControllerVariable::m_nVariable>(),
    gcNodeField<&gcValVehicleControllerVariable::m_supportIndex>(2),
};
// Version 1 blocks have no support index, so that operand stays as constructed.
constinit const gcNodeDescription gcValVehicleControllerVariable::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValVehicleControllerVariable, gcLValue)

namespace
{
using G = gcGroundVehicleController;

// These values are matched against m_nVariable, which is loaded from stored blocks, so renumbering
// them would change what existing data selects.
enum : int
{
    kPower = 0,
    kThrottle = 1,
    kSteering = 2,
    kSteerToMoveHeading = 3,
    kMaxSpeed = 4,
    kHoldHeading = 5,
    kHoldPitch = 6,
    kHoldRoll = 7,
    kGroundedShare = 8,
    kBrake = 9,
    kSliding = 10,
    kSlidingToo = 11,
};

// The control flag bit of a flag number; 0 for the other numbers.
uint8_t FlagOf(int variable)
{
    // Zero doubles as the answer for a number that is not a flag, which lets callers fetch and
    // test the bit in one step.
    switch (variable)
    {
    case kSteerToMoveHeading:
        return G::kSteerToMoveHeading;
    case kHoldHeading:
        return G::kHoldHeading;
    case kHoldPitch:
        return G::kHoldPitch;
    case kHoldRoll:
        return G::kHoldRoll;
    case kBrake:
        return G::kBrake;
    default:
        return 0;
    }
}

// The current physics controller of the entity's model.
ePhysicsController* CurrentPhysics(const gcEntity* entity)
{
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    return model ? model->GetCurrentPhysicsController() : nullptr;
}

// The maximum speed of the per-shape config of the engine controller's
// current shape; 0.0 when the shape names no config of the wanted kind.
template <class Config>
float MaxSpeedOf(const ePhysicsController* physics)
{
    if (!physics || !physics->m_pTemplate)
        return 0.0f;
    // The lookup uses the current shape, so the reported maximum can change when the controller
    // changes shape.
    const auto* config = dcast<const Config*>(physics->m_pTemplate->GetConfig(physics->GetCurrentShape()));
    return config ? config->m_maxSpeed : 0.0f;
}
} // namespace

// Each number that FlagOf maps to a bit must be listed here too, because both default branches use
// the ground controller without a null test once they have a bit. Power, throttle and maximum
// speed are left out since they also work for other vehicles.
bool gcValVehicleControllerVariable::IsGroundNumber(int variable)
{
    switch (variable)
    {
    case kSteering:
    case kSteerToMoveHeading:
    case kHoldHeading:
    case kHoldPitch:
    case kHoldRoll:
    case kGroundedShare:
    case kBrake:
    case kSliding:
    case kSlidingToo:
        return true;
    default:
        return false;
    }
}

gcVehicleController* gcValVehicleControllerVariable::Find(const gcEntity** out) const
{
    const gcEntity* entity = m_entity.Get(true);
    *out = entity;
    return entity ? dcast<gcVehicleController*>(entity->GetPrimaryController()) : nullptr;
}

float gcValVehicleControllerVariable::Evaluate() const
{
    const gcEntity* entity = nullptr;
    const gcVehicleController* vehicle = Find(&entity);
    if (!vehicle)
        return 0.0f;
    const G* ground = nullptr;
    const eGroundVehicleController* engine = nullptr;
    if (IsGroundNumber(m_nVariable))
    {
        // A read needs the engine controller as well as the ground controller, even for steering
        // and flags kept in the latter; Set needs only the ground controller.
        ground = dcast<const G*>(vehicle);
        engine = ground ? dcast<const eGroundVehicleController*>(CurrentPhysics(entity)) : nullptr;
        if (!engine)
            return 0.0f;
    }
    switch (m_nVariable)
    {
    case kPower:
        return vehicle->m_powerEnabled ? 1.0f : 0.0f;
    case kThrottle:
        return vehicle->m_throttle;
    case kSteering:
        return ground->m_steering;
    case kMaxSpeed:
        if (vehicle->IsA(gcAirVehicleController::Type()))
            return MaxSpeedOf<eAirVehicleControllerConfig>(dcast<const eAirVehicleController*>(CurrentPhysics(entity)));
        if (vehicle->IsA(G::Type()))
            return MaxSpeedOf<eGroundVehicleControllerConfig>(
                dcast<const eGroundVehicleController*>(CurrentPhysics(entity)));
        return 0.0f;
    case kGroundedShare:
    {
        const int n = engine->GetNumSupports();
        // Without supports the division below would be 0 / 0, a NaN.
        if (n == 0)
            return 0.0f;
        int grounded = 0;
        for (int i = 0; i < n; ++i)
        {
            const eGroundVehicleSupport* support = engine->GetSupport(i);
            // A null support adds nothing but still counts in n: with four supports and three
            // grounded, the share is 0.75.
            grounded += support && support->IsGrounded();
        }
        return static_cast<float>(grounded) / static_cast<float>(n);
    }
    case kSliding:
    case kSlidingToo:
    {
        // The index truncates toward zero, so 1.9 asks support 1 and -0.5 asks support 0.
        const int i = cFloatToInt(m_supportIndex.Evaluate());
        if (i < 0 || i >= engine->GetNumSupports())
            return 0.0f;
        const eGroundVehicleSupport* support = engine->GetSupport(i);
        return support && (support->m_flags & eGroundVehicleSupport::kFlagSliding) ? 1.0f : 0.0f;
    }
    default:
        if (const uint8_t bit = FlagOf(m_nVariable))
            return (ground->m_controlFlags & bit) ? 1.0f : 0.0f;
        return 0.0f;
    }
}

void gcValVehicleControllerVariable::Set(float value)
{
    // A NaN would spread into the vehicle's motion: it is never stored.
    if (std::isnan(value))
        return;
    const gcEntity* entity = nullptr;
    gcVehicleController* vehicle = Find(&entity);
    if (!vehicle)
        return;
    // A null result is fine for power and throttle, which belong to the base controller.
    G* ground = dcast<G*>(vehicle);
    if (IsGroundNumber(m_nVariable) && !ground)
        return;
    switch (m_nVariable)
    {
    case kPower:
        vehicle->m_powerEnabled = value != 0.0f;
        break;
    case kThrottle:
        vehicle->m_throttle = value;
        break;
    case kSteering:
        ground->m_steering = value;
        break;
    default:
        // Only the chosen bit changes: with flags of 5, clearing the bit worth 4 leaves 1, and
        // setting the bit worth 2 gives 7. Maximum speed, grounded share and sliding get no bit
        // here, so writing them does nothing.
        if (const uint8_t bit = FlagOf(m_nVariable))
            ground->m_controlFlags =
                static_cast<uint8_t>(value == 0.0f ? (ground->m_controlFlags & ~bit) : (ground->m_controlFlags | bit));
        break;
    }
}
