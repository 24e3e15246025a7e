// The entities' frame: the update of pending work, the movement through the
// controllers and the physics step, the contact reports, and the moves that
// place an entity at once or carry it to a target.
#include "game/entity/gcEntity.h"

#include "core/cSaturate.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/geom/eGeom.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "engine/world/eVolumeQuery.h"
#include "game/camera/gcCamera.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityGeomConfig.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/entity/gcEntityRumbleConfig.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPartialEntityController.h"
#include "game/entity/gcPlayer.h"
#include "game/entity/gcSubGeomController.h"
#include "game/runtime/gcGame.h"
#include "game/script/gcEvent.h"
#include "game/ui/gcViewport.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "game/net/gcNetGame.h"

namespace
{
// A scheduled time t fires in a step that takes the clock from old to new
// when old <= t < new, and is still ahead when t >= new.
bool Fires(cTimeValue t, cTimeValue old, cTimeValue now)
{
    // The interval is half open, so consecutive steps cannot fire one time twice. With the clock
    // going from 100 to 116, a time of 100 fires now and 116 waits for the next step. A step
    // scaled to 0 fires nothing.
    return static_cast<int>(old) <= static_cast<int>(t) && static_cast<int>(t) < static_cast<int>(now);
}
// A time that neither fires nor is ahead has passed, and gives no reason to keep the schedule
// running.
bool Ahead(cTimeValue t, cTimeValue now) { return static_cast<int>(t) >= static_cast<int>(now); }

// The frame of a contact or a hit: the point, with a basis whose direction
// is the normal.
mOCS FrameAt(const mVec3& point, const mVec3& normal)
{
    mOCS frame = mOCS::Identity();
    frame.basis.SetDir(normal);
    frame.position = point;
    return frame;
}

cBase* OwnerOf(const eGeom* geom) { return geom ? geom->GetOwner() : nullptr; }
} // namespace

// The product is cut to a whole number, so a slow entity can get an empty step: 3 units at scale
// 0.25 make 0.75, which becomes 0.
cTimeValue gcEntity::GetScaledStep(cTimeValue step) const
{
    return cFloatToInt(static_cast<float>(static_cast<int>(step)) * m_fTimeScale);
}

// Advances the shared update clock, then updates the active root entities that have work pending.
void gcEntity::UpdateAll(cTimeValue step)
{
    if (step == 0)
        return;
    s_updateTime += step;
    // The count is read afresh: an update may activate entities.
    for (int i = 0; i < s_nActiveEntities; ++i)
    {
        gcEntity* entity = s_pActiveEntities[i];
        // Children are left out because their parent's Update calls them with its own scaled step;
        // updating them here as well would run them twice.
        if ((entity->m_nEntityFlags & kFlagActive) && entity->m_nUpdateFlags != 0 && !entity->m_pParent)
            entity->Update(step);
    }
}

// Runs the work named by the bits of m_nUpdateFlags. The bits are taken at the start, and each
// section raises its own again while it has more to do, so an idle entity drops out of UpdateAll.
// The order matters: activation precedes the schedules, and timers run before the state machine.
void gcEntity::Update(cTimeValue step)
{
    if (m_nUpdateFlags & kUpdateFirst)
    {
        if (gcNetGame::IsNetworkGame() && !gcNetGame::IsLockStep() && (m_nEntityFlags & kFlagControlledOnEveryPeer) &&
            !(m_nEntityFlags & kFlagSpawnedInCinematic) && m_nNetClientId == gcNetGame::s_nClientId)
        {
            // Announced by its owner only: an entity run on every peer is
            // driven everywhere, but its owner's state is never sent back.
            const gcMsgUpdateEntityState message(cHandleT<gcEntity>(this), true);
            const auto method = (m_nEntityFlags & kFlagNetReliable) ? nwConnection::kSendReliable
                                                                    : nwConnection::kSendUnreliable;
            // The bits that SendToAll returns are merged into the mask, and the mask's complement
            // goes into the call, so targets already marked are not addressed again.
            m_nSentMask |= gcNetGame::SendToAll(method, message, 1, 0, ~m_nSentMask);
        }
        // Just this bit is cleared. Work that the two messages below raise is still picked up when
        // the flags are taken further down.
        m_nUpdateFlags = static_cast<uint16_t>(m_nUpdateFlags & ~kUpdateFirst);
        SendSystemMessage(gcStateMessages::kInitialUpdate);
        if (m_nEntityFlags & kFlagControlledOnEveryPeer)
            SendSystemMessage(gcStateMessages::kFirstUpdateEveryPeer);
        // A message handler may have deactivated the entity. Its other pending bits are then not
        // consumed by this call.
        if (!IsActive())
            return;
    }
    const uint32_t f = m_nUpdateFlags;
    // Cleared before any work runs, so a bit raised by a script or by a section below survives for
    // the next update instead of being wiped at the end.
    m_nUpdateFlags = 0;
    const gcEntityTemplate* entityTemplate = ResolveTemplate();

    if (f & kUpdateActivation)
    {
        // MoveAll and UpdateFinal pass over an entity without this flag, so it neither moves nor
        // gets a final update until this section has run.
        m_nEntityFlags |= kFlagMovable;
        if (m_pModel)
            m_pModel->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        for (int i = 0; i < m_sounds.GetSize(); ++i)
            if (eSound* sound = m_sounds[i])
            {
                sound->SetSoundFlagsOnOff(0, eSound::kMuted);
                // A sound that is already playing needs the final update, which keeps its frame
                // and velocity current.
                if (sound->IsPlaying())
                    DirtyUpdateFinalFlag(kFinalSounds);
            }
    }

    const cTimeValue s = GetScaledStep(step);

    if (f & (kUpdateSubGeomSchedule | kUpdateSoundSchedule | kUpdateRumbleSchedule))
    {
        // The three schedules share one age, which advances once per update however many of them
        // are pending, and stands still when none is.
        const cTimeValue old = m_age;
        m_age += s;
        const cTimeValue now = m_age;
        if ((f & kUpdateSubGeomSchedule) && entityTemplate)
        {
            const cBaseArrayT<gcEntityGeomConfig>& configs = entityTemplate->GetSubGeomConfigs();
            // Both sizes bound the loop, since the entity's array and the template's configs are
            // separate and may differ in length.
            for (int i = 0; i < m_subGeoms.GetSize() && i < configs.GetSize(); ++i)
            {
                if (!m_subGeoms[i] || !configs[i])
                    continue;
                const cTimeValue t = configs[i]->GetAttachTime();
                if (Fires(t, old, now))
                    AttachSubGeom(i);
                else if (Ahead(t, now))
                    DirtyUpdateFlag(kUpdateSubGeomSchedule);
            }
        }
        if ((f & kUpdateSoundSchedule) && entityTemplate)
        {
            const cBaseArrayT<gcEntitySoundConfig>& configs = entityTemplate->GetSoundConfigs();
            for (int i = 0; i < m_sounds.GetSize() && i < configs.GetSize(); ++i)
            {
                eSound* sound = m_sounds[i];
                const gcEntitySoundConfig* config = configs[i];
                // A sound that is already playing is neither restarted nor kept on the schedule.
                if (!sound || !config || !config->GetSoundEffect().Get() || sound->IsPlaying())
                    continue;
                const cTimeValue t = config->GetStartTime();
                if (Fires(t, old, now))
                {
                    sound->PlaySoundEffect(config->GetSoundEffect(), 0, -1, -1);
                    DirtyUpdateFinalFlag(kFinalSounds);
                }
                else if (Ahead(t, now))
                    DirtyUpdateFlag(kUpdateSoundSchedule);
            }
        }
        if ((f & kUpdateRumbleSchedule) && entityTemplate)
        {
            const cBaseArrayT<gcEntityRumbleConfig>& configs = entityTemplate->GetRumbleConfigs();
            for (int i = 0; i < configs.GetSize(); ++i)
            {
                const gcEntityRumbleConfig* config = configs[i];
                if (!config)
                    continue;
                cTimeValue end = config->GetStartTime();
                end += config->GetDuration();
                // Rumble covers a span instead of one moment. With start 100 and duration 50, an
                // age of 100 only keeps the schedule alive, 101 to 150 apply the rumble, and 151
                // drops the config.
                if (static_cast<int>(now) > static_cast<int>(end))
                    continue;
                // Raised before the start test, so a config still waiting for its start keeps the
                // schedule alive too.
                DirtyUpdateFlag(kUpdateRumbleSchedule);
                if (static_cast<int>(config->GetStartTime()) >= static_cast<int>(now))
                    continue;
                for (int p = 0; p < gcPlayer::kNumPlayers; ++p)
                    if (const gcPlayer* player = gcPlayer::Get(p); player && player->HasLocalController())
                        CalcRumble(config, player);
            }
        }
    }

    // The planner's own step; it raises its flag again itself.
    if ((f & kUpdatePlanning) && m_pPlanningState && m_pPlanningState->m_bExecuting)
        UpdatePlanning(s);

    if (f & kUpdateTimers)
    {
        bool running = false;
        for (int set = 0; set < m_timers.GetSize(); ++set)
        {
            cArray<cTimeValue>& timers = m_timers[set];
            for (int k = 0; k < timers.GetSize(); ++k)
            {
                // Zero or less means the timer is stopped, so an expired timer does not send its
                // message again.
                if (static_cast<int>(timers[k]) <= 0)
                    continue;
                // Set even when the timer runs out in this step. The flag therefore stays up for
                // one more update, which finds nothing running and lets it lapse.
                running = true;
                timers[k] -= s;
                if (static_cast<int>(timers[k]) >= 1)
                    continue;
                // An overshoot is discarded: 10 left with a step of 16 gives -6, which is stored
                // as 0.
                timers[k] = 0;
                const cEnumeration* enumeration =
                    entityTemplate && set < entityTemplate->GetTimerSets().GetSize()
                        ? entityTemplate->GetTimerSets()[set].Get()
                        : nullptr;
                // The timer's index doubles as the entry index in the set's enumeration, and that
                // entry is what gets sent as the message.
                if (enumeration)
                    Send(enumeration->Get(k), gcEventParams(this), gcEventStackData());
                // A message may have reshaped the timers: look again.
                if (set >= m_timers.GetSize() || k >= m_timers[set].GetSize())
                    break;
            }
        }
        if (running)
            DirtyUpdateFlag(kUpdateTimers);
    }

    if ((f & kUpdateStateMachine) && IsLocallyControlled())
    {
        m_stateInfo.HandleUpdate(s, gcEventParams(this), gcEventStackData());
        // Asked after the update, because handling it may have changed the state and with it the
        // need for further updates.
        if (m_stateInfo.NeedsUpdate())
            DirtyUpdateFlag(kUpdateStateMachine);
    }

    if (f & kUpdatePartialControllers)
    {
        bool ran = false;
        // Activity is tested before the update, so a controller that stops itself here still costs
        // one more pass before the flag lapses.
        for (int i = 0; i < m_partialControllers.GetSize(); ++i)
            if (gcPartialEntityController* controller = m_partialControllers[i]; controller && controller->IsActive())
            {
                controller->Update(s);
                ran = true;
            }
        if (ran)
            DirtyUpdateFlag(kUpdatePartialControllers);
    }

    if (f & kUpdateChildren)
    {
        bool found = false;
        ForEachChild([&](gcEntity* child) {
            if (!child->IsActive())
                return;
            // An active child with nothing pending also counts. UpdateAll does not visit children,
            // so the parent must keep looking in case one gets work later.
            found = true;
            // The child applies its own time scale to its parent's step.
            if (child->m_nUpdateFlags != 0)
                child->Update(s);
        });
        if (found)
            DirtyUpdateFlag(kUpdateChildren);
    }

    if (f & kUpdateFade)
    {
        // One counter serves both directions: m_fadeTime runs down to 0 when fading out and up to
        // m_fadeDuration when fading in. Fading out wins if both flags are set.
        if (m_nEntityFlags & kFlagFadingOut)
        {
            m_fadeTime -= s;
            if (static_cast<int>(m_fadeTime) <= 0)
            {
                m_fadeTime = 0;
                m_nEntityFlags &= ~kFlagFadingOut;
                // Fading out ends in deactivation. The code below still runs afterwards and gives
                // the model its final opacity.
                Activate(false);
            }
            else
                DirtyUpdateFlag(kUpdateFade);
        }
        else if (m_nEntityFlags & kFlagFadingIn)
        {
            m_fadeTime += s;
            if (static_cast<int>(m_fadeTime) < static_cast<int>(m_fadeDuration))
                DirtyUpdateFlag(kUpdateFade);
            else
            {
                m_fadeTime = m_fadeDuration;
                m_nEntityFlags &= ~kFlagFadingIn;
            }
        }
        // A duration of zero or less counts as fully opaque, which also avoids dividing by zero.
        // Otherwise a quarter of the duration gives 0.25.
        const float opacity =
            static_cast<int>(m_fadeDuration) <= 0 ? 1.0f : m_fadeTime.GetSeconds() / m_fadeDuration.GetSeconds();
        if (m_pModel && opacity != m_pModel->GetOpacity())
            m_pModel->SetOpacity(opacity);
    }
}

// Moves the active root entities in passes: controllers move, physics steps, controllers react to
// the result, contacts are reported, and the deferred entities get their final update. Entities
// without installed physics can finish in the first pass, as they need not wait for the physics
// result.
void gcEntity::MoveAll(cTimeValue step)
{
    if (step == 0)
        return;
    // Entities whose final update waits for the physics step and the
    // contact reports; as many as the active table holds.
    static gcEntity* s_deferred[kMaxActiveEntities];
    int deferred = 0;
    for (int i = 0; i < s_nActiveEntities; ++i)
    {
        gcEntity* entity = s_pActiveEntities[i];
        if (!(entity->m_nEntityFlags & kFlagMovable) || entity->m_pParent)
            continue;
        gcEntityController* controller = entity->GetPrimaryController();
        // A step that the entity's time scale truncates to nothing moves
        // nothing, not even the speed scales.
        if (controller)
            if (const cTimeValue scaled = entity->GetScaledStep(step); static_cast<int>(scaled) > 0)
                controller->Move(scaled);
        // Tested after Move, so it sees the physics and the flags that Move leaves behind. An
        // entity with no final work is deferred as well, so flags raised later by physics or
        // contact scripts are still served in this frame.
        if ((!controller || !controller->HasInstalledPhysics()) && entity->m_nFinalUpdateFlags != 0)
            entity->UpdateFinal(step);
        else if (deferred < kMaxActiveEntities)
            s_deferred[deferred++] = entity;
    }
    if (ePhysics* physics = ePhysics::Get())
        physics->Update(step);
    // As kept from the content's tuning, the controllers react to the
    // physics step with the frame step.
    for (int i = 0; i < deferred; ++i)
    {
        gcEntity* entity = s_deferred[i];
        // Checked again because what ran since the first pass may have deactivated the entity or
        // given it a parent.
        if (!entity->IsActive() || entity->m_pParent)
            continue;
        gcEntityController* controller = entity->GetPrimaryController();
        if (controller && controller->HasInstalledPhysics())
            controller->PostPhysicsMove(step);
    }
    // Contacts go out after the controllers have reacted and before the final updates, so the work
    // their scripts raise on deferred entities is done in the same frame.
    ReportAllContacts();
    for (int i = 0; i < deferred; ++i)
    {
        gcEntity* entity = s_deferred[i];
        if (entity->IsActive() && !entity->m_pParent && entity->m_nFinalUpdateFlags != 0)
            entity->UpdateFinal(step);
    }
}

// Finishes the frame once the entity's place is settled: model, sub-geometries, sounds, path,
// children, then the attack. It uses the same scheme as Update: take the bits, clear them, and let
// each section raise its own again.
void gcEntity::UpdateFinal(cTimeValue step)
{
    // Returns before the flags are taken, so the pending work waits until the activation update
    // has made the entity movable.
    if (!(m_nEntityFlags & kFlagMovable))
        return;
    // Scripts run from here (a curve's "OnCollide", attacks) may have the
    // entity deleted: that waits until the pass is over.
    const gcStateInfo::gcHold hold(m_stateInfo);
    const uint32_t ff = m_nFinalUpdateFlags;
    m_nFinalUpdateFlags = 0;
    const cTimeValue s = GetScaledStep(step);

    if ((ff & kFinalModel) && m_pModel && m_pModel->GetUpdateFlags() != 0)
        m_pModel->Update(s, step);

    if (ff & kFinalSubGeoms)
    {
        bool controlled = false;
        for (int i = 0; i < m_subGeoms.GetSize(); ++i)
        {
            eDynamicGeom* geom = m_subGeoms[i];
            if (!geom || !geom->IsActive())
                continue;
            gcSubGeomController* controller = GetSubGeomController(i);
            // A sub-geometry without a controller is updated directly and does not keep the
            // section alive; one with a controller is updated through it and does.
            if (!controller)
            {
                if (geom->GetUpdateFlags() != 0)
                    geom->Update(s, s);
                continue;
            }
            controller->Update(s);
            controlled = true;
        }
        if (controlled)
            DirtyUpdateFinalFlag(kFinalSubGeoms);
    }

    if (ff & kFinalSounds)
    {
        bool playing = false;
        for (int i = 0; i < m_sounds.GetSize(); ++i)
        {
            eSound* sound = m_sounds[i];
            if (!sound || !sound->IsPlaying())
                continue;
            playing = true;
            // The frame is fetched before the sound updates, so the sound plays from where the
            // model's sub-object is now.
            if (m_pModel)
                m_pModel->GetSubObjectToWorld(sound->GetSubIndex(), &sound->m_frame);
            // Sounds get the incoming step, so this entity's own time scale does not slow them
            // down.
            sound->Update(step);
            sound->m_velocity = m_pCommonState ? m_pCommonState->m_velocity : mVec3(0.0f, 0.0f, 0.0f);
        }
        if (playing)
            DirtyUpdateFinalFlag(kFinalSounds);
    }

    if (ff & kFinalPath)
    {
        gcEntityController* controller = GetPrimaryController();
        if (controller && m_pCommonState && (m_pCommonState->m_flags & gcEntityControllerCommonState::kFollowingPath))
            controller->HandleFollowPath(s);
    }

    if (ff & kFinalChildren)
    {
        bool found = false;
        ForEachChild([&](gcEntity* child) {
            if (!child->IsActive())
                return;
            found = true;
            // The child scales the step again, so scales multiply down the tree: a step of 100
            // with parent and child both at 0.5 reaches the child's work as 25.
            if (child->m_nFinalUpdateFlags != 0)
                child->UpdateFinal(s);
        });
        if (found)
            DirtyUpdateFinalFlag(kFinalChildren);
    }

    if ((ff & kFinalAttack) && m_pAttackState && m_pAttackState->IsAttackValid())
    {
        m_pAttackState->Update(this, s);
        // Raised without asking whether the attack has just ended; the validity test in the next
        // pass lets the flag lapse.
        DirtyUpdateFinalFlag(kFinalAttack);
    }
}

// Turns the queued physics contacts into the game's script events. Kind and type choose the event
// and the meaning of its float arguments; the owners of the two geometries, the contact frame and
// the surface pair's properties complete the call.
void gcEntity::ReportAllContacts()
{
    ePhysics* physics = ePhysics::Get();
    if (!physics)
        return;
    physics->FilterContactEvents();
    const gcGame* game = gcGame::Get();
    // An event may add contacts (a character's): the count is read afresh.
    for (int i = 0; i < physics->GetNumContactEvents(); ++i)
    {
        const eContactEvent& event = physics->GetContactEvent(i);
        if (event.m_kind == eContactEvent::kKindImpact && event.m_impulse == 0.0f)
            continue;
        gcGame::gcGameEvent which;
        gcEventStackData data;
        float* args = data.m_fArguments;
        // Kind is tested before type, so a controller contact is reported as a start whatever its
        // type says.
        if (event.m_kind == eContactEvent::kKindController)
        {
            which = gcGame::kOnContactStartRigidBody;
            args[0] = 4.0f;
            args[1] = event.m_magnitude;
            args[2] = event.m_impulse;
            // Only the two lowest flag bits are passed on: flags of 6 arrive as 2.
            args[3] = static_cast<float>(event.m_flags & 0x3);
        }
        else if (event.m_type == eContactEvent::kTypeCharacter)
        {
            which = gcGame::kOnContactBiped;
            args[0] = (event.m_flags & eContactEvent::kFlagCharacter) ? 1.0f : 0.0f;
        }
        else if (event.m_type == eContactEvent::kTypeTouched || event.m_type == eContactEvent::kTypeStarted ||
                 event.m_type == eContactEvent::kTypeContinuing)
        {
            // Touched and started contacts share the start event; a continuing one goes to the
            // update event with the same argument layout.
            which = event.m_type == eContactEvent::kTypeContinuing ? gcGame::kOnContactUpdateRigidBody
                                                                   : gcGame::kOnContactStartRigidBody;
            args[0] = static_cast<float>(event.m_kind);
            args[1] = event.m_magnitude;
            args[2] = event.m_relativeImpulse;
            args[3] = event.m_impulse;
        }
        else if (event.m_type == eContactEvent::kTypeEnded)
        {
            which = gcGame::kOnContactEndRigidBody;
            args[0] = static_cast<float>(event.m_kind);
            // 1 means the geometry still exists, 0 that its removal is flagged, so a script can
            // tell a parting from a deletion.
            args[1] = (event.m_flags & eContactEvent::kFlagGeomRemoved) ? 0.0f : 1.0f;
            args[2] = (event.m_flags & eContactEvent::kFlagOtherGeomRemoved) ? 0.0f : 1.0f;
        }
        else
            continue;
        // Skips the owner and surface lookups when no script would receive the event.
        if (!game || game->GetEvent(which).IsEmpty())
            continue;
        // A removed geometry's pointer is not followed; the script gets a null owner for that
        // side.
        cBase* a = (event.m_flags & eContactEvent::kFlagGeomRemoved) ? nullptr : OwnerOf(event.m_pGeom);
        cBase* b = (event.m_flags & eContactEvent::kFlagOtherGeomRemoved) ? nullptr : OwnerOf(event.m_pOtherGeom);
        eSurfacePropertyTable::GetPairProperties(event.m_ownSurface, event.m_otherSurface, &data.m_enumerations[0],
                                                 &data.m_enumerations[1]);
        mOCS frame = FrameAt(event.m_position, event.m_normal);
        game->GetEvent(which).Apply(gcEventParams(a, b, &frame), data);
    }
    // Emptied after the loop, so events added by the scripts are reported before the queue is
    // cleared.
    physics->ClearContactEvents();
}

namespace
{
// Drops the previous target before the caller sets a new one, so the flags of an earlier move do
// not mix with the new ones. A null state passes through, and the callers then do nothing.
gcEntityControllerCommonState* StartLerp(gcEntityControllerCommonState* state)
{
    if (state)
        state->ResetLerpTo();
    return state;
}

// Tells the model's current physics controller that the entity's placement
// is (or no longer is) driven from outside.
void TellExternallyControlled(eDynamicModel* model, bool on)
{
    if (ePhysicsController* controller = model ? model->GetCurrentPhysicsController() : nullptr)
        controller->OnExternallyControlled(on);
}
} // namespace

void gcEntity::LerpTo(gcEntity* target, int16_t node, cTimeValue time, bool positionOnly)
{
    gcEntityControllerCommonState* state = StartLerp(m_pCommonState);
    if (!state)
        return;
    // The target is held by handle, not by pointer; a null target stores an empty handle.
    state->m_lerpEntity = target ? target->GetHandle() : cHandle();
    state->m_lerpNode = node;
    state->m_lerpTimeLeft = time;
    state->m_flags |= gcEntityControllerCommonState::kLerpToNode |
                      (positionOnly ? gcEntityControllerCommonState::kLerpPositionOnly : 0);
    TellExternallyControlled(m_pModel, true);
}

void gcEntity::LerpTo(const mOCS& pose, cTimeValue time, bool positionOnly)
{
    gcEntityControllerCommonState* state = StartLerp(m_pCommonState);
    if (!state)
        return;
    state->m_lerpTarget = pose;
    state->m_lerpTimeLeft = time;
    state->m_flags |= gcEntityControllerCommonState::kLerpToPose |
                      (positionOnly ? gcEntityControllerCommonState::kLerpPositionOnly : 0);
    TellExternallyControlled(m_pModel, true);
}

void gcEntity::SmoothLerpTo(gcEntity* target, int16_t node, float speed, float acceleration, float deceleration,
                            bool positionOnly)
{
    gcEntityControllerCommonState* state = StartLerp(m_pCommonState);
    if (!state)
        return;
    state->m_lerpEntity = target ? target->GetHandle() : cHandle();
    state->m_lerpNode = node;
    state->m_lerpSpeed = speed;
    state->m_lerpAcceleration = acceleration;
    state->m_lerpDeceleration = deceleration;
    // The smooth move takes over the velocity the entity already has, so it does not begin with a
    // jump in speed.
    state->m_lerpVelocity = state->m_velocity;
    state->m_flags |= gcEntityControllerCommonState::kLerpToNode | gcEntityControllerCommonState::kLerpSmooth |
                      (positionOnly ? gcEntityControllerCommonState::kLerpPositionOnly : 0);
    TellExternallyControlled(m_pModel, true);
}

void gcEntity::SmoothLerpTo(const mOCS& pose, float speed, float acceleration, float deceleration, bool positionOnly)
{
    gcEntityControllerCommonState* state = StartLerp(m_pCommonState);
    if (!state)
        return;
    state->m_lerpTarget = pose;
    state->m_lerpSpeed = speed;
    state->m_lerpAcceleration = acceleration;
    state->m_lerpDeceleration = deceleration;
    state->m_flags |= gcEntityControllerCommonState::kLerpToPose | gcEntityControllerCommonState::kLerpSmooth |
                      (positionOnly ? gcEntityControllerCommonState::kLerpPositionOnly : 0);
    TellExternallyControlled(m_pModel, true);
}

// Places the entity at once. Triggers are queried at the old place before the move and at the new
// one after it, and the controller's wishes are rewritten in between, so nothing steers the entity
// back to its earlier pose.
void gcEntity::SnapTo(const mOCS& pose, bool zeroVelocity, bool cancelLerp)
{
    if (cancelLerp && m_pCommonState)
    {
        // Asked before the reset, which discards the state that this test looks at.
        if (m_pCommonState->IsLerping())
            TellExternallyControlled(m_pModel, false);
        m_pCommonState->ResetLerpTo();
    }
    if (IsActive() && (m_nEntityFlags & kFlagQueriesTriggers))
    {
        const mVec3 position = GetLocalToWorld().position;
        // Start and end are the same point, so the query covers just the spot being left. It has
        // to run while the entity still stands there.
        QueryTriggers_(position, position, eVolumeQuery::kFlagStayIsLeave, nullptr);
    }
    SetLocalToWorld(pose);
    if (m_pModel)
    {
        m_pModel->UpdateLocalToWorldRecurse();
        // The model's bodies jump with it, at rest.
        m_pModel->HandleSnap();
    }
    if (m_pCommonState)
    {
        mVec3 hpr;
        pose.basis.GetHPR(&hpr);
        if (m_pCommonState->m_pathController.m_path.Get())
            m_pCommonState->m_pathController.Snap(pose.position, false);
        // The wished orientation and movement direction are taken from the new pose. Left alone,
        // the controller would go on turning towards the old ones.
        m_pCommonState->m_desiredWorldHPR = hpr;
        m_pCommonState->m_desiredLocalHPR = mVec3(0.0f, 0.0f, 0.0f);
        m_pCommonState->m_flags &= ~gcEntityControllerCommonState::kDesiredHPRLocal;
        m_pCommonState->m_desiredMoveHeading = hpr.x;
        m_pCommonState->m_desiredMovePitch = hpr.y;
        m_pCommonState->m_desiredLocalMoveHeading = 0.0f;
        m_pCommonState->m_desiredLocalMovePitch = 0.0f;
        m_pCommonState->m_correctionSteps = 0;
        if (zeroVelocity)
            m_pCommonState->m_velocity = mVec3(0.0f, 0.0f, 0.0f);
    }
    // Tested afresh, since a script run by the first query may have deactivated the entity.
    if (IsActive() && (m_nEntityFlags & kFlagQueriesTriggers))
    {
        const mVec3 position = GetLocalToWorld().position;
        QueryTriggers_(position, position, eVolumeQuery::kFlagStayIsEnter, nullptr);
    }
    if (gcViewport* viewport = gcViewport::Get(this))
        viewport->GetCamera().OnEntitySnapped();
    if (m_pAttackState)
        m_pAttackState->ResetHelperPositions(this);
}

void gcEntity::SetLocalToWorld(const mOCS& pose)
{
    // The comparison is with the model's update transform, and an equal pose is not applied again.
    // Without a model there is nowhere to keep a pose, so the call has no effect.
    if (m_pModel && !(pose == m_pModel->GetUpdateLocalToWorld()))
        m_pModel->ApplyLocalToWorld(pose);
}

const mOCS& gcEntity::GetLocalToWorld() const
{
    return m_pModel ? m_pModel->GetLocalToWorld() : mOCS::Identity();
}

void gcEntity::OnStateMachineStateChanged(cBase* object)
{
    if (!object || !object->IsA(Type()))
        return;
    gcEntity* entity = static_cast<gcEntity*>(object);
    // Keeps the update bit in step with the new state: raised when the state needs updates,
    // removed when it does not, so a leftover bit causes no needless pass.
    if (entity->m_stateInfo.NeedsUpdate())
        entity->DirtyUpdateFlag(kUpdateStateMachine);
    else
        entity->m_nUpdateFlags = static_cast<uint16_t>(entity->m_nUpdateFlags & ~kUpdateStateMachine);
}

void gcEntity::BeginAttack(cHandleT<gcEntityAttack> attack)
{
    if (!m_pAttackState)
        return;
    m_pAttackState->Begin(this, attack);
    // The attack advances in UpdateFinal, which looks at it only when this bit is up.
    DirtyUpdateFinalFlag(kFinalAttack);
}

void gcEntity::EndAttack()
{
    // The final-update bit is left as it is; UpdateFinal checks that the attack is valid before
    // using it.
    if (m_pAttackState)
        m_pAttackState->Clear();
}
