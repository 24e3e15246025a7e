/*
 * Lets an entity follow its model's simulated bodies. Selection installs a physics controller on
 * the model and deselection removes it, while activation only switches the installed one on or
 * off. Move runs before the physics step and changes velocities alone; PostPhysicsMove runs after
 * it and brings the entity along. The simulated controller is looked up afresh on each use and may
 * be absent, in which case the methods do nothing.
 */
#include "game/entity/gcRigidBodyController.h"

#include "core/cReadBlock.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eSimulatedController.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "math/mBasis.h"

C_REFLECTED_TYPE(gcRigidBodyController, "Rigid Body Controller", 0x143, &gcRigidBodyController::New, nullptr, nullptr,
                 0)
C_REFLECTED_TYPE(gcRigidBodyControllerTemplate, "Rigid Body Controller Template", 0x142,
                 &gcRigidBodyControllerTemplate::New, nullptr, nullptr, 0)

using namespace gcControllerAngles;

namespace
{
constexpr unsigned kVersion = 1;
// Animation flags: the root translation or the root rotation drives the
// entity; either lets the animation drive the body.
constexpr uint8_t kAnimDrivesTranslation = 0x02;
constexpr uint8_t kAnimDrivesRotation = 0x10;

// The entity must not be null. A missing animation, or an object of another type, gives 0, so a
// caller can test bits without checking for an animation first.
uint8_t AnimationFlags(const gcEntity* entity)
{
    const cObject* animation = entity->GetAnimation().cHandle::Get();
    return animation && animation->IsA(eAnimation::Type()) ? static_cast<const eAnimation*>(animation)->GetFlags() : 0;
}
} // namespace

// ---------------------------------------------------------------------------
// Stored forms and copies

bool gcRigidBodyController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // The version is tested first, so a block of another version never reaches the base reader.
    // Either failure skips the block before reporting false.
    if (block.GetVersion() != kVersion || !gcEntityController::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

bool gcRigidBodyControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !gcEntityControllerTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcRigidBodyController::AssignCopy(const cBase* source)
{
    gcEntityController::AssignCopy(source);
    // The base copy has already run for whatever source was given; the group below needs a source
    // of this type, so null, self and other types stop here.
    if (!source || source == this || !source->IsA(gcRigidBodyController::Type()))
        return;
    // Plain counters and checksums: a copy starts from the same replication
    // standing as its source.
    m_replicationGroup = static_cast<const gcRigidBodyController*>(source)->m_replicationGroup;
}

gcRigidBodyController::~gcRigidBodyController()
{
    // The model is used below without a null check, so this test must come first. It also leaves
    // alone a controller that this object did not install.
    if (!HasInstalledPhysics() || !IsModelLoaded())
        return;
    eDynamicModel* model = GetEntity()->GetModel();
    // Deactivation goes through the model, so it has to happen while the model still holds the
    // controller; detaching comes last.
    model->ActivatePhysicsController(false);
    m_physicsFlags &= static_cast<uint8_t>(~kPhysicsInstalled);
    model->SetPhysicsController(nullptr);
}

// ---------------------------------------------------------------------------
// The model's physics controllers

eSimulatedController* gcRigidBodyController::GetSimulatedController() const
{
    ePhysicsController* current = GetCurrentPhysicsController();
    return current && current->IsA(eSimulatedController::Type()) ? static_cast<eSimulatedController*>(current)
                                                                  : nullptr;
}

bool gcRigidBodyController::SetShape(int shape, const mVec3& offset, bool wake)
{
    ePhysicsController* current = GetCurrentPhysicsController();
    return current && current->ChangeShape(shape, offset, wake);
}

// ---------------------------------------------------------------------------
// Selection and activation

void gcRigidBodyController::OnSelected()
{
    // Installed ahead of the early returns: an entity without a common state still gets its
    // physics, and only the lerp and orientation setup is skipped.
    InstallPhysics(eSimulatedController::Type());
    gcEntity* entity = GetEntity();
    if (!entity)
        return;
    gcEntityControllerCommonState* state = entity->GetCommonControllerState();
    if (!state)
        return;
    state->m_flags &= ~(gcEntityControllerCommonState::kLerpToNode | gcEntityControllerCommonState::kLerpToPose);
    // The desired angles are taken from this frame, so a stale one would store an old orientation.
    RefreshLocalToWorld(entity);
    entity->GetLocalToWorld().basis.GetHPR(&state->m_desiredWorldHPR);
}

void gcRigidBodyController::OnDeselected()
{
    RemovePhysics();
}

void gcRigidBodyController::OnActivated()
{
    ActivateInstalledPhysics(true);
}

void gcRigidBodyController::OnDeactivated()
{
    ActivateInstalledPhysics(false);
}

void gcRigidBodyController::HandleSetVelocity()
{
    const gcEntity* entity = GetEntity();
    const gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    eSimulatedController* simulated = GetSimulatedController();
    if (state && simulated)
        simulated->SetVelocity(state->m_velocity);
}

// ---------------------------------------------------------------------------
// Moves

void gcRigidBodyController::Move(cTimeValue step)
{
    // Also keeps the divisions by the step's seconds further down from dividing by zero.
    if (static_cast<int>(step) <= 0)
        return;
    gcEntityController::Move(step);
    gcEntity* entity = GetEntity();
    eSimulatedController* simulated = GetSimulatedController();
    if (!entity || !simulated)
        return;
    // Either bit is enough: flags 0x02, 0x10 and 0x12 pass the 0x12 mask, while 0x01 gives 0 and
    // leaves the bodies to physics alone.
    if (!(AnimationFlags(entity) & (kAnimDrivesTranslation | kAnimDrivesRotation)))
        return;
    if (simulated->DrivesJoints())
        return;

    mOCS pose;
    UpdateLocalToWorld(step, &pose, nullptr);
    RefreshLocalToWorld(entity);
    const mOCS& current = entity->GetLocalToWorld();
    mVec3 move;
    move.Sub(pose.position, current.position);
    const float seconds = step.GetSeconds();
    // The velocity that closes the whole gap in one step: 0.5 units over 0.1 seconds asks for 5
    // units per second.
    mVec3 linear(move.x / seconds, move.y / seconds, move.z / seconds);
    mVec3 axis;
    float degrees = 0.0f;
    current.basis.GetAxisAngleTo(pose.basis, &axis, &degrees);
    mVec3 angular;
    // Unlike the linear part, this is not divided by seconds: a turn of 20 degrees asks for a spin
    // of 10.
    angular.Scale(axis, kTurnGain * degrees);

    mVec3 presentLinear, presentAngular;
    simulated->GetVelocity(0, &presentLinear, &presentAngular);
    // The impulse call takes changes, not targets, so what body 0 already has comes off: 5 wanted
    // with 3 present passes 2. Without this, the wanted velocity would be added again on every
    // step.
    linear.Sub(presentLinear);
    angular.Sub(presentAngular);
    simulated->ApplyPrecomputedImpulse(0, linear, angular);
}

void gcRigidBodyController::PostPhysicsMove(cTimeValue step)
{
    ApplyPhysicsPose(step);
}
