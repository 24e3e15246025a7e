/*
 * Drives a walking character through the physics controller on its entity's model. Selection
 * installs that controller and notes it in m_physicsFlags, which activation, deselection and the
 * destructor then go by. Move turns root motion and the common state's desires into a world delta
 * through UpdateLocalToWorld and hands it over as a velocity with accelerations and an
 * orientation. The physics step has to run next, and PostPhysicsMove then fetches the pose it
 * reached and applies it. m_bipedHPR, m_bipedFlags and m_prevRootDelta carry values between these
 * stages and from one move to the next.
 */
#include "game/entity/gcBipedController.h"

#include "core/cReadBlock.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eSimBipedContact.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/entity/gcControllerAngles.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "math/mBasis.h"
#include "math/mQuat.h"

#include <algorithm>
#include <cmath>

C_REFLECTED_TYPE(gcBipedController, "Biped Controller", 0xBB, &gcBipedController::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcBipedControllerTemplate, "Biped Controller Template", 0xBA, &gcBipedControllerTemplate::New,
                 nullptr, nullptr, 0)

using namespace gcControllerAngles;

namespace
{
// Animation flags: the root translation applies as animated; the root
// rotation drives the orientation; the animation brings its own
// acceleration.
constexpr uint8_t kAnimRootAsAnimated = 0x02;
constexpr uint8_t kAnimRootTurns = 0x10;
constexpr uint8_t kAnimOwnAcceleration = 0x40;
// An error larger than this is not worked off but snapped.
constexpr float kMaxCorrection = 3.0f;
// Orientations within this of each other count as unchanged.
constexpr float kOrientationTolerance = 0.01f;

uint8_t BipedAnimationFlags(const gcEntity* entity)
{
    const cObject* animation = entity->GetAnimation().cHandle::Get();
    return animation && animation->IsA(eAnimation::Type()) ? static_cast<const eAnimation*>(animation)->GetFlags() : 0;
}

// Into [-180, 180] by one turn.
float WrapHalfTurn(float angle)
{
    // One turn is enough for angles within 540 degrees of zero, such as the difference of two
    // headings that are themselves within 180. 190 becomes -170 and -340 becomes 20; exactly 180
    // and -180 stay as they are.
    if (angle > 180.0f)
        return angle - 360.0f;
    if (angle < -180.0f)
        return angle + 360.0f;
    return angle;
}

// The unit direction of a heading and pitch (heading 0 along +Y, pitch -90
// straight down).
mVec3 Direction(float heading, float pitch)
{
    // Positive headings turn from +Y toward -X: heading 90 with pitch 0 gives (-1, 0, 0). The
    // horizontal part shrinks with the cosine of the pitch, which keeps the length at 1.
    const float h = heading * kRadiansPerDegree;
    const float p = pitch * kRadiansPerDegree;
    return mVec3(-std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p));
}

gcEntityControllerCommonState* StateOf(const gcEntity* entity)
{
    return entity ? entity->GetCommonControllerState() : nullptr;
}
} // namespace

gcBipedController::~gcBipedController()
{
    if (!HasInstalledPhysics())
        return;
    gcEntity* entity = GetEntity();
    eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    m_physicsFlags &= static_cast<uint8_t>(~kPhysicsInstalled);
    if (model && model->GetNumPhysicsControllers() > 0)
    {
        model->ActivatePhysicsController(false);
        model->SetPhysicsController(nullptr);
    }
}

bool gcBipedController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1)
    {
        block.Skip();
        return false;
    }
    // A failure at the creature level is remembered instead of returned at once, so that the outer
    // block is still passed over before the function ends.
    bool ok = true;
    {
        cReadBlock creature(file, 1, true);
        if (creature.GetVersion() != 1 || !gcEntityController::Read(file, pool))
        {
            creature.Skip();
            ok = false;
        }
    }
    // Whatever the block holds past what is read is passed over.
    block.Skip();
    return ok;
}

eSimulatedBipedController* gcBipedController::GetBipedPhysicsController() const
{
    ePhysicsController* current = GetCurrentPhysicsController();
    return current && current->IsA(eSimulatedBipedController::Type()) ? static_cast<eSimulatedBipedController*>(current)
                                                                       : nullptr;
}

bool gcBipedController::ModelHasPhysicsControllers() const
{
    const gcEntity* entity = GetEntity();
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    return model && model->GetNumPhysicsControllers() > 0;
}

void gcBipedController::OnSelected()
{
    gcEntity* entity = GetEntity();
    if (!entity)
        return;
    eDynamicModel* model = entity->GetModel();
    // Cleared before the attempt, so a model without physics controllers, or one that refuses the
    // type, leaves the flag off and later activation calls do nothing. ModelHasPhysicsControllers
    // is also what proves model non-null for the call after it.
    m_physicsFlags &= static_cast<uint8_t>(~kPhysicsInstalled);
    if (ModelHasPhysicsControllers() && model->SetPhysicsController(eSimulatedBipedController::Type()))
        m_physicsFlags |= kPhysicsInstalled;
    if (entity->IsActive() && HasInstalledPhysics())
        model->ActivatePhysicsController(true);
    gcEntityControllerCommonState* state = StateOf(entity);
    if (!state)
        return;
    RefreshLocalToWorld(entity);
    mVec3 hpr;
    entity->GetLocalToWorld().basis.GetHPR(&hpr);
    // The desire starts at the heading the entity already has, with pitch and roll dropped, so
    // selecting the controller does not ask for a turn. Clearing the local flag makes the world
    // form the valid one, and the local angles are zeroed so that nothing of an earlier desire
    // remains.
    state->m_desiredWorldHPR = mVec3(hpr.x, 0.0f, 0.0f);
    state->m_flags &= ~gcEntityControllerCommonState::kDesiredHPRLocal;
    state->m_desiredLocalHPR = mVec3(0.0f, 0.0f, 0.0f);
}

void gcBipedController::OnDeselected()
{
    gcEntity* entity = GetEntity();
    eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    if (!model)
        return;
    // Tested before the flag is cleared below, which would otherwise hide the installed
    // controller. Deactivation also comes before the removal, while the controller is still set on
    // the model.
    if (entity->IsActive() && HasInstalledPhysics())
        model->ActivatePhysicsController(false);
    m_physicsFlags &= static_cast<uint8_t>(~kPhysicsInstalled);
    if (ModelHasPhysicsControllers())
        model->SetPhysicsController(nullptr);
}

void gcBipedController::OnActivated()
{
    const gcEntity* entity = GetEntity();
    if (HasInstalledPhysics() && entity && entity->GetModel())
        entity->GetModel()->ActivatePhysicsController(true);
}

void gcBipedController::OnDeactivated()
{
    const gcEntity* entity = GetEntity();
    if (HasInstalledPhysics() && entity && entity->GetModel())
        entity->GetModel()->ActivatePhysicsController(false);
}

bool gcBipedController::IsWallWalkEnabled() const
{
    const eSimulatedBipedController* biped = GetBipedPhysicsController();
    return biped && biped->IsWallWalkEnabled();
}

bool gcBipedController::IsFalling() const
{
    const eSimulatedBipedController* biped = GetBipedPhysicsController();
    return biped && biped->IsFalling();
}

bool gcBipedController::IsSliding() const
{
    const eSimulatedBipedController* biped = GetBipedPhysicsController();
    return biped && biped->IsSliding();
}

bool gcBipedController::IsOnGround() const
{
    const eSimulatedBipedController* biped = GetBipedPhysicsController();
    return biped && biped->IsOnGround();
}

bool gcBipedController::EnableUpMotion(bool on)
{
    eSimulatedBipedController* biped = GetBipedPhysicsController();
    if (!biped)
        return false;
    biped->EnableUpMotion(on);
    return true;
}

bool gcBipedController::IsUpMotionEnabled() const
{
    const eSimulatedBipedController* biped = GetBipedPhysicsController();
    return biped && biped->IsUpMotionEnabled();
}

int gcBipedController::GetShape() const
{
    const ePhysicsController* current = GetCurrentPhysicsController();
    return current ? current->GetCurrentShape() : 0;
}

bool gcBipedController::SetShape(int shape, const mVec3& offset)
{
    ePhysicsController* current = GetCurrentPhysicsController();
    return current && current->ChangeShape(shape, offset, false);
}

bool gcBipedController::EnableGravity(bool on)
{
    ePhysicsController* current = GetCurrentPhysicsController();
    if (!current)
        return false;
    current->m_bGravityEnabled = on;
    return true;
}

bool gcBipedController::IsGravityEnabled() const
{
    const ePhysicsController* current = GetCurrentPhysicsController();
    return current && current->m_bGravityEnabled;
}

void gcBipedController::SetGravityHeading(float heading)
{
    eSimulatedBipedController* biped = GetBipedPhysicsController();
    if (!biped || !biped->IsWallWalkEnabled())
        return;
    // The angle is stored past the check above, so a refused call leaves it alone. The direction
    // is rebuilt from both angles, because each of the two setters changes one and has to keep the
    // other.
    m_gravityHeading = heading;
    biped->SetGravityDirection(Direction(m_gravityHeading, m_gravityPitch));
    biped->m_wallReleaseRamp = 0.0f;
}

void gcBipedController::SetGravityPitch(float pitch)
{
    eSimulatedBipedController* biped = GetBipedPhysicsController();
    if (!biped || !biped->IsWallWalkEnabled())
        return;
    m_gravityPitch = pitch;
    biped->SetGravityDirection(Direction(m_gravityHeading, m_gravityPitch));
    biped->m_wallReleaseRamp = 0.0f;
}

void gcBipedController::CalcRootMotion(cTimeValue step, mVec3* translation, mQuat* rotation) const
{
    *translation = mVec3(0.0f, 0.0f, 0.0f);
    *rotation = mQuat::Identity();
    // The outputs are preset to no motion, so an entity without a model stands still instead of
    // leaving the caller with unset values.
    const gcEntity* entity = GetEntity();
    if (entity && entity->GetModel())
        entity->GetModel()->CalcMeshRootDelta(step, translation, rotation);
}

void gcBipedController::Move(cTimeValue step)
{
    // An empty or negative step must not pass: seconds divides the delta and the correction below.
    if (static_cast<int>(step) <= 0)
        return;
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = StateOf(entity);
    if (!state)
        return;
    gcEntityController::Move(step);
    const float seconds = step.GetSeconds();

    // Physics runs after Move, so this is the ground state the last physics step left. Without a
    // character physics controller IsOnGround is false and the time keeps growing.
    if (IsOnGround())
        m_airborneTime = 0;
    else
        m_airborneTime += step;

    // A biped keeps only the heading of its desire (in the local form,
    // relative to its own frame).
    if (state->IsUsingDesiredLocalHPR())
    {
        // The order matters: the local desire is brought up to date, pitch and roll are removed
        // from it, and the world desire is then derived again from the trimmed local one. Trimming
        // before the update could let them come back.
        UpdateDesiredLocalHPR();
        state->m_desiredLocalHPR.y = 0.0f;
        state->m_desiredLocalHPR.z = 0.0f;
        UpdateDesiredWorldHPR();
    }
    else
    {
        state->m_desiredWorldHPR.y = 0.0f;
        state->m_desiredWorldHPR.z = 0.0f;
    }

    eSimulatedBipedController* biped = GetBipedPhysicsController();

    // A remote biped works its position error off over the correction
    // steps, or snaps when it is too far off.
    if (!entity->IsLocallyControlled() && state->m_correctionSteps > 0)
    {
        if (state->m_positionCorrection.Length() > kMaxCorrection)
        {
            RefreshLocalToWorld(entity);
            mOCS pose = entity->GetLocalToWorld();
            pose.position.Add(state->m_positionCorrection);
            pose.basis.SetHPR(state->m_desiredWorldHPR.x, 0.0f, 0.0f);
            entity->SnapTo(pose, true, true);
            // The physics controller's bodies go along, or the next pose
            // after physics would undo the snap.
            if (eDynamicModel* model = entity->GetModel())
                model->HandleSnap();
            state->m_correctionSteps = 0;
            state->m_positionCorrection = mVec3(0.0f, 0.0f, 0.0f);
        }
        else
        {
            mVec3 part;
            // Dividing by the steps still left gives equal parts: an error of 0.3 with 3 steps
            // moves 0.1, then 0.2 / 2, then 0.1 / 1, and ends at zero.
            part.Scale(state->m_positionCorrection, 1.0f / static_cast<float>(state->m_correctionSteps));
            state->m_positionCorrection.Sub(part);
            --state->m_correctionSteps;
            if (biped && biped->GetMovementCollider())
            {
                // The physics step takes the frame in sub-steps and moves the
                // body by its extra velocity in the first of them only (then
                // clears it): the velocity that carries the whole part is the
                // part over one sub-step's time.
                const ePhysics* world = ePhysics::Get();
                const int subSteps = world && world->GetTicksPerFrame() > 0 ? world->GetTicksPerFrame() : 1;
                // For a part of 0.1, a frame of 1/30 s and 2 sub-steps the added velocity is 0.1 *
                // 2 * 30 = 6, which over the first sub-step of 1/60 s covers 0.1. The wake-up that
                // follows is for a body at rest.
                biped->GetMovementCollider()->m_errcLinearVelocity.AddScaled(
                    part, static_cast<float>(subSteps) / seconds);
                biped->ForceSleepState(false, true);
            }
        }
    }

    mOCS pose;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    mVec3 delta(0.0f, 0.0f, 0.0f);
    // Runs even when there is no character physics controller, since it also updates the root
    // delta and the flags kept between moves. It writes m_bipedHPR directly, which PostPhysicsMove
    // reads again during a lerp.
    UpdateLocalToWorld(step, &pose, &m_bipedHPR, &horizontal, &vertical, &delta);
    if (!biped)
        return;
    mVec3 velocity;
    velocity.Scale(delta, 1.0f / seconds);

    // A resting character is left asleep unless something asks for motion. The reasons are tried
    // in turn: a velocity, an orientation to turn to, no ground underfoot, and last a ground body
    // that is neither simulated nor asleep. One hit is enough and the later tests are skipped.
    bool wake = velocity != mVec3(0.0f, 0.0f, 0.0f);
    if (!wake)
    {
        if (biped->IsWallWalkEnabled())
            wake = !m_bipedHPR.ApproxEqual(mVec3(0.0f, 0.0f, 0.0f), kOrientationTolerance);
        else
        {
            RefreshLocalToWorld(entity);
            mVec3 current;
            entity->GetLocalToWorld().basis.GetHPR(&current);
            wake = !current.ApproxEqual(m_bipedHPR, kOrientationTolerance);
        }
    }
    if (!wake)
        wake = !biped->IsOnGround();
    if (!wake)
    {
        const eSimBipedContact* ground = biped->GetGroundContact();
        const eRigidBodyState* body = ground ? ground->m_pBody : nullptr;
        wake = body && !(body->GetFlags() & (eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagAsleep));
    }
    if (wake)
        biped->ForceSleepState(false, true);

    // m_bipedFlags was set by UpdateLocalToWorld earlier in this same move, so these calls have to
    // stay behind it.
    biped->SetBipedVelocity(velocity, horizontal, vertical);
    biped->SetBipedHPR(m_bipedHPR, (m_bipedFlags & kFlagAnimationFacing) != 0);
    biped->EnableAcceleration(!(m_bipedFlags & kFlagNoAcceleration));
}

void gcBipedController::UpdateLocalToWorld(cTimeValue step, mOCS* pose, mVec3* hpr, float* horizontalAcceleration,
                                           float* verticalAcceleration, mVec3* worldDelta)
{
    mVec3 rootTranslation;
    mQuat rootRotation;
    CalcRootMotion(step, &rootTranslation, &rootRotation);
    UpdateLocalToWorld(step, rootTranslation, rootRotation, pose, hpr, horizontalAcceleration, verticalAcceleration,
                       worldDelta);
}

void gcBipedController::UpdateLocalToWorld(cTimeValue step, const mVec3& rootTranslation, const mQuat& rootRotation,
                                           mOCS* pose, mVec3* hpr, float* horizontalAcceleration,
                                           float* verticalAcceleration, mVec3* worldDelta)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = StateOf(entity);
    if (!state)
        return;
    RefreshLocalToWorld(entity);
    const mOCS current = entity->GetLocalToWorld();
    *pose = current;
    mVec3 currentHPR;
    current.basis.GetHPR(&currentHPR);
    const uint8_t animationFlags = BipedAnimationFlags(entity);

    m_bipedFlags &= static_cast<uint16_t>(~kFlagNoAcceleration);
    if (animationFlags & kAnimOwnAcceleration)
        m_bipedFlags |= kFlagNoAcceleration;

    mVec3 d = rootTranslation;
    if (!(animationFlags & kAnimRootAsAnimated))
    {
        // Of the animated translation just the horizontal distance is used; its direction is
        // replaced by the desired direction of travel relative to the entity. Without wall walking
        // that is a difference of headings: desired -170 with the entity at 170 gives -340,
        // wrapped to 20, a step slightly to the entity's left.
        const float s = std::sqrt(d.x * d.x + d.y * d.y);
        const float dz = d.z;
        float h;
        if (IsWallWalkEnabled())
        {
            // A wall walker may be tilted, so headings cannot simply be subtracted. The world
            // direction is projected on the entity's own axes and the heading taken from that.
            const mVec3 travel = Direction(state->m_desiredMoveHeading, state->m_desiredMovePitch);
            const mVec3 local(travel.Dot(current.basis.right), travel.Dot(current.basis.forward),
                              travel.Dot(current.basis.up));
            h = HeadingOf(local);
        }
        else
            h = WrapHalfTurn(state->m_desiredMoveHeading - currentHPR.x);
        const float sinH = std::sin(h * kRadiansPerDegree);
        const float cosH = std::cos(h * kRadiansPerDegree);
        float length = s;
        if (state->m_frameDistanceLimit >= 0.0f)
        {
            // A limit of zero or more holds for one move and is then reset to -1, which means
            // none. With s 0.5, speed scale 2 and limit 0.4 the length 1.0 is cut to 0.4; a
            // negative scale is held at -0.4 in the same way. Vertical motion is not limited.
            m_bipedFlags |= kFlagNoAcceleration;
            length = std::clamp(s * state->m_speedScale, -state->m_frameDistanceLimit, state->m_frameDistanceLimit);
            state->m_frameDistanceLimit = -1.0f;
        }
        else
            length = s * state->m_speedScale;
        d = mVec3(-sinH * length, cosH * length, dz * state->m_verticalSpeedScale);
    }

    float a = 0.0f;
    float b = 0.0f;
    if (static_cast<int>(step) > 0)
    {
        const float seconds = step.GetSeconds();
        const float squared = seconds * seconds;
        mVec3 e;
        // The figures are the change in displacement since the last move over the step squared.
        // Going from 0.10 to 0.12 forward in a step of 0.1 s gives 0.02 / 0.01 = 2. Both stay 0
        // for an empty step, which would otherwise divide by zero.
        e.Sub(d, m_prevRootDelta);
        a = std::sqrt(e.x * e.x + e.y * e.y) / squared;
        b = std::fabs(e.z) / squared;
    }
    // Stored after the comparison above and in the entity's frame, so turning alone does not count
    // as acceleration.
    m_prevRootDelta = d;
    if (horizontalAcceleration)
        *horizontalAcceleration = a;
    if (verticalAcceleration)
        *verticalAcceleration = b;

    mVec3 world;
    world.Scale(current.basis.right, d.x);
    world.AddScaled(current.basis.forward, d.y);
    world.AddScaled(current.basis.up, d.z);
    pose->position.Add(world);
    if (worldDelta)
        *worldDelta = world;

    m_bipedFlags &= static_cast<uint16_t>(~kFlagAnimationFacing);
    mVec3 turned = currentHPR;
    // With a turning animation the root rotation is added to the present orientation, and the
    // result becomes the desire as well, so that a later move without such an animation does not
    // turn the character back. A remote character goes through HandleHPRChange instead.
    if (entity->IsLocallyControlled() && (animationFlags & kAnimRootTurns))
    {
        m_bipedFlags |= kFlagAnimationFacing;
        mVec3 q;
        rootRotation.GetHPR(&q);
        turned.Add(q);
        turned.x = WrapHalfTurn(turned.x);
        turned.z = WrapHalfTurn(turned.z);
        state->m_desiredWorldHPR = turned;
    }
    else
        HandleHPRChange(&turned, step, -1);
    pose->basis.SetHPR(turned);
    if (hpr)
        *hpr = turned;
}

void gcBipedController::PostPhysicsMove(cTimeValue step)
{
    ePhysicsController* physics = GetCurrentPhysicsController();
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = StateOf(entity);
    if (!physics || !state)
        return;
    mOCS pose;
    // During a lerp the physics pose is not fetched: the entity keeps its present position and
    // takes the orientation that Move prepared.
    if (state->m_flags & (gcEntityControllerCommonState::kLerpToNode | gcEntityControllerCommonState::kLerpToPose))
    {
        RefreshLocalToWorld(entity);
        pose = entity->GetLocalToWorld();
        pose.basis.SetHPR(m_bipedHPR);
    }
    else
        physics->PostUpdate(&pose);
    ApplyMovement(step, pose);

    eSimulatedBipedController* biped = GetBipedPhysicsController();
    ePhysics* world = ePhysics::Get();
    if (!biped || !world || !entity->IsLocallyControlled())
        return;
    for (eSimBipedContact* contact = biped->GetBipedContacts(); contact; contact = contact->m_pNext)
    {
        const uint16_t flags = contact->m_flags;
        if (!(flags & eSimBipedContact::kFlagValid) || (flags & eSimBipedContact::kFlagReported))
            continue;
        if ((flags & eSimBipedContact::kFlagOutOfReach) && !(flags & eSimBipedContact::kFlagClampReach))
            continue;
        world->AddBipedContactEvent(entity->GetModel(), *contact);
        // Marked after the event went out, and just while the character is awake; a contact met
        // while it sleeps stays unmarked and can be reported again.
        if (!biped->IsSleeping())
            contact->m_flags |= eSimBipedContact::kFlagReported;
    }
}

bool gcBipedControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    // Versions 3 and 5 read alike; 4 needs one byte more after the creature block. A failed
    // creature level ends the read before that byte is looked for.
    const unsigned version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion)
    {
        block.Skip();
        return false;
    }
    bool ok = true;
    {
        cReadBlock creature(file, kCreatureVersion, true);
        if (creature.GetVersion() != kCreatureVersion || !gcEntityControllerTemplate::Read(file, pool))
        {
            creature.Skip();
            ok = false;
        }
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    if (version == kVersionWithExtraByte)
    {
        unsigned char dropped = 0;
        if (!block.Read(dropped))
        {
            block.Skip();
            return false;
        }
    }
    block.Skip();
    return true;
}

const cType* gcBipedControllerTemplate::GetInstanceType() const
{
    gcEntityController::Type();
    gcCreatureController::Type();
    return gcBipedController::Type();
}
