/*
 * Maps a stored selector number onto the state of an entity's biped controller, for reading and
 * for writing. Evaluate and Set each call GetController first, so the entity reference is resolved
 * afresh every time and no controller pointer is kept between calls. Both then switch on the same
 * selector, but the sets they accept differ: some selectors can be read but not written, and two
 * can be written but read as 0.0.
 */
#include "game/value/gcValBipedControllerVariable.h"

#include "core/cTimeValue.h"
#include "game/entity/gcBipedController.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcValBipedControllerVariable, "Entity Biped Controller Variable", 0xD8,
                 &gcValBipedControllerVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValBipedControllerVariable::s_members[] = {
    gcNodeField<&gcValBipedControllerVariable::m_entity>(),
    gcNodeField<&gcValBipedControllerVariable::m_nSelector>(),
};
constinit const gcNodeDescription gcValBipedControllerVariable::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValBipedControllerVariable, gcLValue)

gcBipedController* gcValBipedControllerVariable::GetController() const
{
    const gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return nullptr;
    // The entity's own lookup refuses a negative index, one past its
    // controllers and an empty slot.
    gcEntityController* controller = entity->GetPrimaryController();
    // The type test must come before the cast below, since the primary controller may be of
    // another kind and static_cast checks nothing.
    if (!controller || !controller->IsA(gcBipedController::Type()))
        return nullptr;
    return static_cast<gcBipedController*>(controller);
}

float gcValBipedControllerVariable::Evaluate() const
{
    const gcBipedController* biped = GetController();
    if (!biped)
        return 0.0f;
    auto flag = [](bool on) { return on ? 1.0f : 0.0f; };
    switch (m_nSelector)
    {
    case kFalling:
        return flag(biped->IsFalling());
    case kShape:
        return static_cast<float>(biped->GetShape());
    case kTime:
        return biped->GetAirborneTime().GetSeconds();
    case kSliding:
        return flag(biped->IsSliding());
    case kOnGround:
        return flag(biped->IsOnGround());
    case kWallWalk:
        return flag(biped->IsWallWalkEnabled());
    case kGravity:
        return flag(biped->IsGravityEnabled());
    case kUpMotion:
        return flag(biped->IsUpMotionEnabled());
    default:
        // 19 and 20 are write-only; the rest name nothing.
        return 0.0f;
    }
}

void gcValBipedControllerVariable::Set(float value)
{
    gcBipedController* biped = GetController();
    if (!biped)
        return;
    switch (m_nSelector)
    {
    case kGravity:
        // Anything but zero switches gravity on, so 0.25 and -1.0 do the same as 1.0.
        biped->EnableGravity(value != 0.0f);
        break;
    case kUpMotion:
        biped->EnableUpMotion(value != 0.0f);
        break;
    case kGravityHeading:
        // The wall-walk switch is tested at each write and a dropped value is not kept: a heading
        // of 90 written while it is off has to be written again once it is on.
        if (biped->IsWallWalkEnabled())
            biped->SetGravityHeading(value);
        break;
    case kGravityPitch:
        if (biped->IsWallWalkEnabled())
            biped->SetGravityPitch(value);
        break;
    default:
        break;
    }
}
