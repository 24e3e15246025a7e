/*
 * Carries an entity's movement from its selected controller to its model, and keeps the state that
 * outlives a change of controller. A pose, taken from the physics controller or given by the
 * caller, goes through ApplyMovement, where a running lerp may alter it before the entity takes it
 * and the velocity is derived from the distance covered. Speed scales, desired angles, velocity
 * and lerp data live in the entity's common state, so the movement methods do nothing for an
 * entity without one. The movement record is written, read and skipped in one fixed field order.
 */
#include "game/entity/gcEntityController.h"

#include "core/cBaseArray.h"
#include "core/cHandle.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/ePhysicsController.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcControllerSlot.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "math/mFilter.h"

#include <algorithm>
#include <cmath>

// Neither type registers a New function: the template is abstract, since GetInstanceType is pure
// virtual, and controllers are built through a template's instance type.
C_REFLECTED_TYPE(gcEntityController, "Entity Controller", 0x99, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcEntityControllerTemplate, "Entity Controller Template", 0x9A, nullptr, nullptr, nullptr, 0)

using gcControllerAngles::RefreshLocalToWorld;

namespace
{
// A move shorter than this (squared) reports no velocity.
constexpr float kMinMoveSquared = 0.00001f;
// A speed scale this close to its target takes it.
constexpr float kScaleSnap = 0.001f;

// One scale's approach to its target, per move.
void Approach(float& scale, float target, float blend)
{
    // The blend is the share of the old scale kept. From 1.0 toward 2.0 with blend 0.9, one move
    // gives 0.9 + 0.2 = 1.1; blend 0 lands on the target at once.
    scale = blend * scale + (1.0f - blend) * target;
    // The blend alone only closes in on the target by ever smaller steps, so the last 0.001 is
    // jumped.
    if (std::fabs(scale - target) <= kScaleSnap)
        scale = target;
}

void HoldPresentOrientation(gcEntity* entity)
{
    // Shared by Reset and OnSelected. Making the present facing the desired one keeps a newly
    // chosen controller from turning the entity toward an older desire.
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    RefreshLocalToWorld(entity);
    entity->GetLocalToWorld().basis.GetHPR(&state->m_desiredWorldHPR);
}
} // namespace

gcEntity* gcEntityController::GetEntity() const
{
    // The owner is held as a plain cBase, so its type is tested before the cast; no owner, or one
    // of another kind, gives null.
    cBase* owner = GetOwner();
    return owner && owner->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(owner) : nullptr;
}

bool gcEntityController::IsModelLoaded() const
{
    // A true result also proves that the entity and its model exist, which the physics helpers
    // below rely on when they use both without further tests.
    const gcEntity* entity = GetEntity();
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    return model && model->GetModelTemplate();
}

ePhysicsController* gcEntityController::GetCurrentPhysicsController() const
{
    const gcEntity* entity = GetEntity();
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    return model ? model->GetCurrentPhysicsController() : nullptr;
}

void gcEntityController::InstallPhysics(const cType* type)
{
    gcEntity* entity = GetEntity();
    if (!entity)
        return;
    eDynamicModel* model = entity->GetModel();
    // Cleared first, so that a null type, an unloaded model or a refused controller leaves the
    // flag off. It is set again only once the model has accepted a real type.
    m_physicsFlags &= static_cast<uint8_t>(~kPhysicsInstalled);
    if (IsModelLoaded() && model->SetPhysicsController(type) && type)
        m_physicsFlags |= kPhysicsInstalled;
    // For an inactive entity the controller stays switched off here; ActivateInstalledPhysics can
    // switch it on later.
    if (entity->IsActive() && IsModelLoaded() && HasInstalledPhysics())
        model->ActivatePhysicsController(true);
}

void gcEntityController::RemovePhysics()
{
    gcEntity* entity = GetEntity();
    if (!entity)
        return;
    const bool loaded = IsModelLoaded();
    eDynamicModel* model = entity->GetModel();
    // This must come before the flag is cleared, because HasInstalledPhysics reads that flag. The
    // controller is switched off while the model still has it, and taken away afterwards.
    if (entity->IsActive() && loaded && HasInstalledPhysics())
        model->ActivatePhysicsController(false);
    m_physicsFlags &= static_cast<uint8_t>(~kPhysicsInstalled);
    if (loaded)
        model->SetPhysicsController(nullptr);
}

void gcEntityController::ActivateInstalledPhysics(bool on)
{
    if (IsModelLoaded() && HasInstalledPhysics())
        GetEntity()->GetModel()->ActivatePhysicsController(on);
}

void gcEntityController::ApplyPhysicsPose(cTimeValue step)
{
    gcEntity* entity = GetEntity();
    if (!entity)
        return;
    mOCS pose;
    // PostUpdate fills in the pose that the physics step produced. Without a physics controller
    // the entity's own frame is handed on, so ApplyMovement still runs and a lerp can still
    // advance.
    if (const ePhysicsController* current = GetCurrentPhysicsController())
        current->PostUpdate(&pose);
    else
    {
        RefreshLocalToWorld(entity);
        pose = entity->GetLocalToWorld();
    }
    ApplyMovement(step, pose);
}

void gcEntityController::AssignCopy(const cBase* source)
{
    cNamed::AssignCopy(source);
    if (source && source != this && source->IsA(gcEntityController::Type()))
    {
        const auto* other = static_cast<const gcEntityController*>(source);
        m_template = other->m_template;
        // Whether physics is installed is this controller's own state (on
        // its own model), never the source's.
        m_physicsFlags = static_cast<uint8_t>((other->m_physicsFlags & ~kPhysicsInstalled) |
                                              (m_physicsFlags & kPhysicsInstalled));
    }
}

bool gcEntityController::Read(cFile& file, cMemPool* pool)
{
    // The named part is the block of version 1; cNamed checks and skips.
    return cNamed::Read(file, pool);
}

void gcEntityController::Reset(cMemPool*, bool)
{
    HoldPresentOrientation(GetEntity());
}

void gcEntityController::OnSelected()
{
    HoldPresentOrientation(GetEntity());
}

void gcEntityController::Move(cTimeValue)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    // Both scales use the same blend, so they close the same share of their gaps on each move.
    Approach(state->m_speedScale, state->m_speedScaleTarget, state->m_speedScaleBlend);
    Approach(state->m_verticalSpeedScale, state->m_verticalSpeedScaleTarget, state->m_speedScaleBlend);
}

void gcEntityController::ApplyMovement(cTimeValue step, mOCS& pose)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    eDynamicModel* model = entity->GetModel();
    RefreshLocalToWorld(entity);
    // Copied before SetLocalToWorld replaces it; both the velocity and the trigger query need the
    // starting point.
    const mVec3 oldPosition = entity->GetLocalToWorld().position;
    // Remembered now because HandleLerpTo clears the lerp flags when the lerp ends, and the model
    // must still be told about that last move.
    const bool wasLerping = state->IsLerping();
    if (wasLerping && state->HandleLerpTo(step, pose))
    {
        // Reached only on the move that ends the lerp: from here the physics controller is no
        // longer driven from outside.
        if (ePhysicsController* physics = model ? model->GetCurrentPhysicsController() : nullptr)
            physics->OnExternallyControlled(false);
    }
    entity->SetLocalToWorld(pose);
    // The model's physics learns that the model was carried by a lerp, or
    // put down where the lerp ended.
    if (wasLerping && model)
    {
        // Asked again after the step: still lerping means the model was carried, otherwise the
        // lerp ended during this call.
        if (state->IsLerping())
            model->HandleLerp();
        else
            model->HandleSnap();
    }
    // The velocity is the move over the step; an empty step (a tiny time
    // scale truncates to 0 ticks) has none rather than an infinite one.
    mVec3 move;
    move.Sub(pose.position, oldPosition);
    // The limit applies to the squared length: a move of 0.003 gives 0.000009 and counts as
    // standing still, while 0.004 gives 0.000016 and counts. A move of 2 units in half a second
    // yields a velocity of 4.
    if (static_cast<int>(step) > 0 && move.Dot(move) > kMinMoveSquared)
        state->m_velocity.Scale(move, 1.0f / step.GetSeconds());
    else
        state->m_velocity = mVec3(0.0f, 0.0f, 0.0f);
    // Local desires hold for one move only, so whoever wants them to last must set them again
    // before the next.
    state->m_desiredLocalHPR = mVec3(0.0f, 0.0f, 0.0f);
    state->m_desiredLocalMoveHeading = 0.0f;
    state->m_desiredLocalMovePitch = 0.0f;
    if (entity->GetEntityFlags() & gcEntity::kFlagQueriesTriggers)
        entity->QueryTriggers_(oldPosition, pose.position, 0, nullptr);
}

void gcEntityController::WriteMovement(cOutStream& out, bool, bool, bool) const
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    const mOCS& frame = entity->GetLocalToWorld();
    mVec3 hpr;
    frame.basis.GetHPR(&hpr);
    // Only the scale targets are sent, not the current scales; the receiver's own Move closes the
    // gap. Field order and the numbers given with each field must match MovementRecord::Read, or
    // every later value in the stream is misread.
    out.Write(state->m_speedScaleTarget, 3, 8, true);
    out.Write(state->m_verticalSpeedScaleTarget, 3, 8, true);
    out.Write(state->m_desiredMoveHeading, 9, 2, true);
    out.Write(state->m_desiredMovePitch, 9, 2, true);
    out.Write(frame.position.x, 14, 11, false);
    out.Write(frame.position.y, 14, 11, false);
    out.Write(frame.position.z, 14, 11, false);
    out.Write(hpr.x, 9, 2, true);
    out.Write(hpr.y, 9, 2, true);
    out.Write(hpr.z, 9, 2, true);
    out.Write(state->m_velocity.x, 12, 10, true);
    out.Write(state->m_velocity.y, 12, 10, true);
    out.Write(state->m_velocity.z, 12, 10, true);
}

namespace
{
// The movement record as ReadMovement takes it.
struct MovementRecord
{
    float speedScaleTarget = 0.0f;
    float verticalSpeedScaleTarget = 0.0f;
    float moveHeading = 0.0f;
    float movePitch = 0.0f;
    mVec3 position{0.0f, 0.0f, 0.0f};
    mVec3 hpr{0.0f, 0.0f, 0.0f};
    mVec3 velocity{0.0f, 0.0f, 0.0f};

    // The one place that knows how to take a record off the stream. ReadMovement and SkipMovement
    // both use it, so they consume the same amount.
    void Read(cInStream& in)
    {
        in.Read(speedScaleTarget, 3, 8, true);
        in.Read(verticalSpeedScaleTarget, 3, 8, true);
        in.Read(moveHeading, 9, 2, true);
        in.Read(movePitch, 9, 2, true);
        in.Read(position.x, 14, 11, false);
        in.Read(position.y, 14, 11, false);
        in.Read(position.z, 14, 11, false);
        in.Read(hpr.x, 9, 2, true);
        in.Read(hpr.y, 9, 2, true);
        in.Read(hpr.z, 9, 2, true);
        in.Read(velocity.x, 12, 10, true);
        in.Read(velocity.y, 12, 10, true);
        in.Read(velocity.z, 12, 10, true);
    }
};
} // namespace

void gcEntityController::ReadMovement(cInStream& in, bool, bool, bool full)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    // Read into a local record first, so that a stream that runs out leaves the common state and
    // the entity as they were.
    MovementRecord record;
    record.Read(in);
    if (in.HasOverrun())
        return;
    state->m_speedScaleTarget = record.speedScaleTarget;
    state->m_verticalSpeedScaleTarget = record.verticalSpeedScaleTarget;
    state->m_desiredMoveHeading = record.moveHeading;
    state->m_desiredMovePitch = record.movePitch;
    state->m_velocity = record.velocity;
    mOCS pose;
    pose.position = record.position;
    pose.basis.SetHPR(record.hpr);
    entity->SnapTo(pose, false, !full);
}

void gcEntityController::SkipMovement(cInStream& in, bool, bool, bool) const
{
    // The same condition under which WriteMovement writes nothing and ReadMovement reads nothing;
    // the three must agree for the stream to stay in step.
    gcEntity* entity = GetEntity();
    if (!entity || !entity->GetCommonControllerState())
        return;
    MovementRecord record;
    record.Read(in);
}

void gcEntityControllerTemplate::AssignCopy(const cBase* source)
{
    if (source && source != this && source->IsA(gcEntityControllerTemplate::Type()))
        m_controllerId = static_cast<const gcEntityControllerTemplate*>(source)->m_controllerId;
}

bool gcEntityControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    if (version == kNewestVersion)
    {
        // Read into a local value, so a failed read leaves the present id untouched. The stored
        // value rule is applied before the id is kept.
        cEnumerationValue id;
        if (!id.Read(block, pool))
        {
            block.Skip();
            return false;
        }
        cEnumeration::ApplyStoredValueRule(id);
        m_controllerId = id;
        return true;
    }
    if (version == kOldestVersion)
    {
        // The older block holds nothing the controller keeps: two object
        // arrays round two references, then 24 bytes of values, each passed
        // over by its own framing (references are not followed), the id left
        // as it was. Contents that do not fit the block fail the read.
        const bool ok = cBaseArray().SkipRead(block) && cHandle().SkipRead(block, nullptr) &&
                        cHandle().SkipRead(block, nullptr) && cBaseArray().SkipRead(block) &&
                        block.CanHold(1, kOldestValueBytes);
        block.Skip();
        return ok;
    }
    block.Skip();
    return false;
}

void gcEntityControllerTemplate::CreateAndResetInstance(cMemPool* pool, gcEntity* entity,
                                                        const gcEntityControllerTemplate* controllerTemplate,
                                                        gcEntityController** slot)
{
    gcCreateAndResetController(pool, entity, controllerTemplate, slot);
}

// The common state's lerp and attractor.

bool gcEntityControllerCommonState::HandleLerpTo(cTimeValue step, mOCS& pose)
{
    // The stored pose is the default target. A lerp to a node replaces it on each move, so a
    // moving entity is followed to where it is now.
    mOCS target = m_lerpTarget;
    if (m_flags & kLerpToNode)
    {
        cObject* object = m_lerpEntity.Get();
        if (!object || !object->IsA(gcEntity::Type()))
        {
            // The target entity no longer resolves, so the lerp ends with the pose unchanged.
            ResetLerpTo();
            return true;
        }
        const gcEntity* entity = static_cast<const gcEntity*>(object);
        if (eDynamicModel* model = entity->GetModel(); model && m_lerpNode >= 0)
            model->GetSubObjectToWorld(m_lerpNode, &target);
        else
            target = entity->GetLocalToWorld();
    }
    bool reached = false;
    float fraction = 1.0f;
    if (m_flags & kLerpSmooth)
    {
        // The distance must be taken before the pose moves, because the turn is derived from how
        // much of it this step covers.
        mVec3 before;
        before.Sub(target.position, pose.position);
        mVec3 position;
        mVec3 velocity;
        reached = mFilter::OptimumAccelDecel(m_lerpAcceleration, m_lerpDeceleration, m_lerpSpeed, pose.position,
                                             m_lerpVelocity, target.position, mVec3(0.0f, 0.0f, 0.0f),
                                             step.GetSeconds(), &position, &velocity);
        pose.position = position;
        // Kept for the next move, so that speed builds up and falls off across moves instead of
        // starting afresh.
        m_lerpVelocity = velocity;
        const float d0 = before.Length();
        mVec3 after;
        after.Sub(target.position, position);
        const float d1 = after.Length();
        // Rotation keeps pace with position: closing from 10 units to 8 gives 0.2 of the remaining
        // turn. With no distance to cover, the whole turn is made at once.
        fraction = d0 > 0.0f ? std::clamp((d0 - d1) / d0, 0.0f, 1.0f) : 1.0f;
    }
    else
    {
        // The step is taken off first, and the fraction is a share of the remaining way. With 100
        // ticks and steps of 25 the fractions are 1/3, 1/2 and 1, so the third move arrives; the
        // fourth finds 0 left, less than a step, and ends the lerp.
        m_lerpTimeLeft -= step;
        if (static_cast<int>(m_lerpTimeLeft) < static_cast<int>(step))
            reached = true;
        else
        {
            fraction = static_cast<float>(static_cast<int>(step)) / static_cast<float>(static_cast<int>(m_lerpTimeLeft));
            pose.position.Lerp(pose.position, target.position, fraction);
        }
    }
    const bool positionOnly = (m_flags & kLerpPositionOnly) != 0;
    if (reached)
    {
        if (positionOnly)
            pose.position = target.position;
        else
        {
            pose = target;
            // The desired orientation follows the pose, or the controller would turn the entity
            // back once the lerp is over.
            pose.basis.GetHPR(&m_desiredWorldHPR);
        }
        // Clears the lerp flags, which is why the position-only flag was read into a local
        // beforehand.
        ResetLerpTo();
        return true;
    }
    if (!positionOnly)
    {
        // The blend starts from the present orientation, not from where the lerp began, which
        // suits a fraction measured against what remains.
        mQuat from;
        mQuat to;
        pose.basis.GetQuat(&from);
        target.basis.GetQuat(&to);
        mQuat blended;
        blended.Slerp(from, to, fraction);
        // Brings the blended quaternion back to unit length before it becomes a basis; a zero
        // length is left alone to avoid dividing by it.
        const float length = std::sqrt(blended.Dot(blended));
        if (length > 0.0f)
        {
            const float inverse = 1.0f / length;
            blended = mQuat(blended.x * inverse, blended.y * inverse, blended.z * inverse, blended.w * inverse);
        }
        pose.basis.SetQuat(blended);
        pose.basis.GetHPR(&m_desiredWorldHPR);
    }
    return false;
}

void gcEntityControllerCommonState::SetAttractor(gcEntity* entity, const char* nodeName)
{
    // A null entity clears the attractor. The node falls back to -1, the entity itself, unless the
    // model exists and a name is given to look up.
    m_attractorEntity = entity ? entity->GetHandle() : cHandle();
    m_attractorNode = -1;
    if (entity && nodeName && nodeName[0] && entity->GetModel())
        m_attractorNode = entity->GetModel()->GetSubObjectIndex(cName(nodeName), 0);
}

void gcEntityControllerCommonState::SetAttractor(gcEntity* entity, int node)
{
    m_attractorEntity = entity ? entity->GetHandle() : cHandle();
    // The index is stored as given, even with a null entity, so it has meaning only while
    // GetAttractor returns one.
    m_attractorNode = node;
}

gcEntity* gcEntityControllerCommonState::GetAttractor() const
{
    // Resolved through the handle on each call, so an attractor that has gone yields null.
    cObject* object = m_attractorEntity.Get();
    return object && object->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(object) : nullptr;
}
