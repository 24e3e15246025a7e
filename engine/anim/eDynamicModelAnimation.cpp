// The animation side of the dynamic model: playing, crossfading and
// stopping animations on its layers, moving its blend parameters, the pose
// update that turns all of it into node frames, the node controllers that
// take over nodes while the pose is composed, the ambient colour and the
// root motion of the primary layer.
#include "core/cMemPool.h"
#include "core/cSaturate.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationBlendNodeEntry.h"
#include "engine/anim/eAnimationEvent.h"
#include "engine/anim/eAnimationIkInterval.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelAnimationState.h"
#include "engine/controller/eGroundVehicleController.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/material/eLightEnvironment.h"
#include "math/mMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Advances the animation layers and turns their mixed keys into world-space node frames. Each
// layer holds a ring of states, newest at m_pCurrent, which PlayAnimation extends and UpdateLayer
// fades, decodes and prunes. Update copies the flag word before the base class clears it, so a bit
// raised during the update asks for another one; moving parameters, running phases and colour
// steps keep themselves going this way. UpdateDynamic advances the blend parameters, runs the
// layers from the lowest up, then composes nodes parent first, letting enabled node controllers
// replace keys. Events can run foreign code that changes the layers, so layer and state are
// checked again after each one.
eDynamicModel::tAnimationEventHandler eDynamicModel::s_animationEventHandler = nullptr;
void* eDynamicModel::s_pAnimationEventHandlerData = nullptr;

namespace
{
// What a pose update holds on the stack.
constexpr int kMaxBlendInputs = 32;
// Capacity of the timed event list that GetKeys fills for a layer's current state; older states
// are given a capacity of 0.
constexpr int kMaxTimedEvents = 32;
constexpr int kMaxIkIntervals = 32;
// Sizes the on-stack assignment table in EnableIkIntervalControllers, which handles no controller
// beyond this count.
constexpr int kMaxIkControllers = eDynamicMesh::kMaxIkControls;

// The key buffer a state decodes into: row = the buffer holding the lower
// layers' result (0 when none), column = a parity alternating within the
// layer; never the row's own buffer, so the lower result stays intact.
constexpr int kKeyArrayLookup[3][2] = {{1, 2}, {0, 2}, {0, 1}};
// Root motion alternates between buffers 1 and 2.
constexpr int kRootKeyArrayLookup[2] = {1, 2};

// The update bits that ask for a pose update, and those that refresh the
// ambient colour.
constexpr unsigned kPoseWork = eDynamicGeom::kUpdateTransform | eDynamicModel::kUpdatePose |
                               eDynamicModel::kUpdateSnap | eDynamicModel::kUpdateBlendParameters |
                               eDynamicModel::kUpdateIkIntervals;
// The transform is included because the ambient colour is looked up at the model's position, so
// moving the model can change it.
constexpr unsigned kAmbientWork = eDynamicGeom::kUpdateTransform | eDynamicModel::kUpdateSnap |
                                  eDynamicModel::kUpdateAmbient;

// A moving blend parameter within this distance of its target is there.
constexpr float kBlendWeightEpsilon = 0.00001f;

// Controller types of the node-controller records.
constexpr int kLookAt = eNodeControllerInfo::kLookAt;
constexpr int kIkJoint = eNodeControllerInfo::kIkJoint;
constexpr int kPhysicsCollider = eNodeControllerInfo::kPhysicsCollider;
constexpr int kVehicleSupport = eNodeControllerInfo::kVehicleSupport;

// Rates in this code are per tick, so a duration is multiplied in as its plain tick count and not
// in seconds.
float Ticks(cTimeValue t) { return static_cast<float>(static_cast<int>(t)); }

float Clamp01(float v) { return mClamp(v, 0.0f, 1.0f); }

// A moving parameter's value after dt: the step toward its target, never
// past it.
float NextBlendWeight(const eModelBlendNodeState& s, cTimeValue dt)
{
    // With weight 0.2, target 0.8 and a rate of 0.001, 100 ticks give 0.3. After 1000 ticks the
    // step of 1.0 is cut to the remaining 0.6 and the weight lands on 0.8. The rate is stored
    // without a direction, which comes from the sign of d.
    const float d = s.m_targetWeight - s.m_weight;
    float step = s.m_weightRate * Ticks(dt);
    if (d < 0.0f)
        step = -step;
    const float limit = std::fabs(d);
    step = step < -limit ? -limit : (step > limit ? limit : step);
    return s.m_weight + step;
}

// The rest rotation of a node, from the basis of its rest transform.
mQuat RestRotation(const eDynamicMeshNode& node)
{
    mQuat q;
    node.m_restTransform.basis.GetQuat(&q);
    return q;
}

// A node's frame from its key under its parent's frame.
void ComposeKey(const eAnimationClipKey& key, const mOCS& parent, mOCS* frame)
{
    mOCS local;
    local.basis.SetQuat(key.rotation);
    // A scale weight of 0 means the key carries no scale, so key.scale must not be read then. The
    // scale is applied along the node's own axes, before the parent's frame.
    if (key.scaleWeight > 0.0f)
    {
        local.basis.right.Scale(key.scale.x);
        local.basis.forward.Scale(key.scale.y);
        local.basis.up.Scale(key.scale.z);
    }
    local.position = key.position;
    frame->Xform(local, parent);
}

// One colour byte a step toward its target: a sixteenth of three eighths
// of the distance, at least 1 and at most 6, never past it.
int StepColourByte(int from, int to)
{
    const int d = to - from;
    if (d == 0)
        return from;
    // A distance of 10 gives 60 / 64 = 0, raised to 1 so that the colour still arrives; 40 gives
    // 240 / 64 = 3; from 64 on the step stays at 6.
    const int step = std::clamp(std::abs(d) * 6 / 64, 1, 6);
    return d > 0 ? from + std::min(step, d) : from - std::min(step, -d);
}

// Physics controller index as a simulated controller, null for another
// kind.
const eSimulatedController* AsSimulated(const ePhysicsController* controller)
{
    // The type is tested before the cast, and a null controller passes through as null, so callers
    // need a single null test.
    return controller && controller->IsA(eSimulatedController::Type())
               ? static_cast<const eSimulatedController*>(controller)
               : nullptr;
}
} // namespace

// What one pose update gathers: three key buffers (a state never decodes
// into the one holding the lower layers' result), the IK intervals the
// current states ask for, and the mixing cursor.
struct eDynamicModel::ePoseWork
{
    // The keys start out uninitialised. A buffer may be read only after a valid decode or after
    // ValidateAnimationKeys has filled it with the rest pose.
    eAnimationClipKey keys[3][eAnimation::kMaxKeys];
    const eAnimationIkInterval* ikIntervals[kMaxIkIntervals];
    int numIkIntervals = 0;
    // Counts the states mixed so far over all layers. At 0 there is nothing to blend onto, so the
    // first state is completed from the rest pose instead.
    int mixes = 0;
    int base = -1; // the lower layers' result, -1 for none yet
    int last = -1; // the running result
    // Set while something is still moving. UpdateDynamic then raises kUpdatePose again; left
    // false, the model can come to rest.
    bool changed = false;
};

// Events.

bool eDynamicModel::FireAnimationEvents(int layer, const eModelAnimationState* state,
                                        const eAnimationEvent* const* events, int count)
{
    // The check runs before each event and once more after the last, so the result also tells
    // whether the last event replaced the state. The layer index is tested again each time because
    // an event may have shrunk the array.
    for (int i = 0;; ++i)
    {
        // Compared, never followed: an event may have freed the state.
        if (layer >= m_animationControllers.GetSize() || m_animationControllers[layer].m_pCurrent != state)
            return false;
        if (i >= count)
            return true;
        const eAnimationEvent* event = events[i];
        if (!event)
            continue;
        // An installed handler takes the place of the event's own Apply; the two do not both run.
        if (s_animationEventHandler)
            s_animationEventHandler(s_pAnimationEventHandlerData, event);
        else
            event->Apply(this);
    }
}

// Fires the list one event at a time and leaves it as soon as the state is no longer current,
// without touching the list again. The closing call with no events makes an empty list report
// whether the state is current, as the other overload does.
bool eDynamicModel::FireAnimationEvents(int layer, const eModelAnimationState* state,
                                        const cBaseArrayT<eAnimationEvent>& events)
{
    for (int i = 0, n = events.GetSize(); i < n; ++i)
    {
        const eAnimationEvent* event = events[i];
        if (!FireAnimationEvents(layer, state, &event, 1))
            return false;
    }
    return FireAnimationEvents(layer, state, nullptr, 0);
}

// Playback.

bool eDynamicModel::PlayAnimation(int layerIndex, cHandleT<eAnimation> animation, float startPhase)
{
    // Starts an animation on top of the layer's current one and crossfades to it. False means
    // nothing was started. True is also returned when the animation was already looping there, or
    // when one of its events replaced it at once.
    const eAnimation* a = animation.Get();
    if (!a || layerIndex < 0 || layerIndex >= m_animationControllers.GetSize())
        return false;
    eModelAnimationController* layer = &m_animationControllers[layerIndex];
    eModelAnimationState* previous = layer->m_pCurrent;
    // A looping animation that is already current keeps its phase and weight. One that does not
    // loop is started again and crossfades from its own earlier state.
    if (previous && previous->m_animation.Get() == a && a->Loops())
        return true;
    // A pose update feeds at most this many blend inputs.
    const int inputs = a->GetBlendNodes().GetSize();
    if (inputs > kMaxBlendInputs)
        return false;

    cMemPool* pool = eAnimation::GetPool();
    eModelAnimationState* state = pool ? cPoolNew<eModelAnimationState>(pool) : nullptr;
    if (!state)
        return false;
    state->m_animation = animation;
    // The state is not linked into the layer yet, so a failure here leaves what is playing
    // untouched.
    if (!BuildBlendInputs(state))
    {
        FreeAnimationState(state, state);
        return false;
    }

    // The transition lookup also gets the primary layer's phase, or 0 when nothing plays there,
    // whichever layer is being started.
    const eModelAnimationState* primary =
        m_animationControllers.GetSize() > 0 ? m_animationControllers[0].m_pCurrent : nullptr;
    float lookupPhase = 0.0f;
    cTimeValue blendTime = 0;
    cTimeValue doneLeadTime = 0;
    GetAnimationTransitionValues(previous, animation, primary ? primary->m_phase : 0.0f, &lookupPhase, &blendTime,
                                 &doneLeadTime);
    // A negative start phase asks for the one the transition lookup found; 0 is an explicit
    // request for the beginning.
    if (startPhase < 0.0f)
        startPhase = lookupPhase;

    // A rate that is not positive means the layer is off or fading out. The primary layer comes
    // back at once, another one over the same time as the crossfade.
    if (layer->m_weightRate <= 0.0f)
        EnableAnimationController(layerIndex, true, layerIndex == 0 ? cTimeValue(0) : blendTime);
    layer = &m_animationControllers[layerIndex];
    ++layer->m_playCount;
    DirtyUpdateFlag(kUpdatePose);

    state->m_phase = Clamp01(startPhase);
    // Without a blend time the state starts at full weight, and the next UpdateLayer frees the
    // older states behind it. Otherwise a blend time of 200 ticks gives a rate of 0.005 per tick.
    if (static_cast<int>(blendTime) <= 0)
    {
        state->m_weight = 1.0f;
        state->m_weightRate = 0.0f;
    }
    else
    {
        state->m_weight = 0.0f;
        state->m_weightRate = 1.0f / Ticks(blendTime);
    }
    state->m_doneLeadTime = doneLeadTime;

    if (previous)
    {
        // m_pNext leads to the next older state and the current state's m_pPrev closes the ring at
        // the oldest. The new state goes between those two. With a single state in the ring,
        // previous is its own m_pPrev and the same four assignments still hold.
        state->m_pNext = previous;
        state->m_pPrev = previous->m_pPrev;
        previous->m_pPrev->m_pNext = state;
        previous->m_pPrev = state;
    }
    else
    {
        state->m_pNext = state;
        state->m_pPrev = state;
    }
    // Must precede the events below, because FireAnimationEvents compares the layer's current
    // state with the one it is given.
    layer->m_pCurrent = state;

    if (previous && (previous->m_flags & eModelAnimationState::kFlagStarted) &&
        !(previous->m_flags & eModelAnimationState::kFlagEnded))
    {
        // The flags are set before the events run, so an event that plays or clears something on
        // this layer does not fire the same end events again. The events are guarded by the new
        // state, since the previous one is no longer current.
        previous->m_flags |= eModelAnimationState::kFlagEnded | eModelAnimationState::kFlagDone;
        if (const eAnimation* ended = previous->m_animation.Get())
            FireAnimationEvents(layerIndex, state, ended->GetEndEvents());
    }
    if (layerIndex < m_animationControllers.GetSize() && m_animationControllers[layerIndex].m_pCurrent == state)
    {
        // Marked as started before its start events run, so that if one of them replaces this
        // state, the nested call sees it as started and fires its end events.
        state->m_flags |= eModelAnimationState::kFlagStarted;
        FireAnimationEvents(layerIndex, state, a->GetStartEvents());
    }

    // An event replaced the new state: it goes, when it is still in the
    // layer's ring (an event may have emptied the layer).
    if (layerIndex >= m_animationControllers.GetSize())
        return true;
    eModelAnimationState*& current = m_animationControllers[layerIndex].m_pCurrent;
    if (current == state || !current)
        return true;
    // The search compares addresses and does not look inside state until it has been found in the
    // ring, because an event may already have freed it.
    for (eModelAnimationState* s = current->m_pNext; s != current; s = s->m_pNext)
        if (s == state)
        {
            state->m_pPrev->m_pNext = state->m_pNext;
            state->m_pNext->m_pPrev = state->m_pPrev;
            // Made a ring of one before it is freed, so that the neighbours, already joined to
            // each other, stay out of it. The replacing state then crossfades directly from what
            // played before.
            state->m_pNext = state;
            state->m_pPrev = state;
            FreeAnimationState(state, state);
            break;
        }
    return true;
}

// Stops the primary layer without a crossfade. The end events run while the state still exists,
// and the flags set first keep them from firing twice.
void eDynamicModel::ClearPrimaryAnimation()
{
    if (m_animationControllers.GetSize() == 0)
        return;
    eModelAnimationState* current = m_animationControllers[0].m_pCurrent;
    if (current && (current->m_flags & eModelAnimationState::kFlagStarted) &&
        !(current->m_flags & eModelAnimationState::kFlagEnded))
    {
        current->m_flags |= eModelAnimationState::kFlagEnded | eModelAnimationState::kFlagDone;
        if (const eAnimation* a = current->m_animation.Get())
            FireAnimationEvents(0, current, a->GetEndEvents());
    }
    DirtyUpdateFlag(kUpdatePose);
    // The layer count is read again because an end event may have removed the layers. Whatever is
    // in layer 0 by now goes, including an animation such an event has just started.
    if (m_animationControllers.GetSize() > 0)
        FreeLayerStates(0);
}

// Fades a layer in or out. The sign of m_weightRate is the layer's on or off state: positive is
// on, zero or negative is off. A call that asks for the state it already has changes nothing, not
// even the speed of a running fade.
void eDynamicModel::EnableAnimationController(int layerIndex, bool enable, cTimeValue fadeTime)
{
    if (layerIndex < 0 || layerIndex >= m_animationControllers.GetSize())
        return;
    eModelAnimationController& layer = m_animationControllers[layerIndex];
    if (enable == (layer.m_weightRate > 0.0f))
        return;
    // A negative fade time selects the default of a fifth of a second; 0 switches at once.
    int t = static_cast<int>(fadeTime);
    if (t < 0)
        t = cTimeValue::TICKS_PER_SECOND / 5;
    if (t == 0)
    {
        layer.m_weight = enable ? 1.0f : 0.0f;
        // The rate becomes 1 for on and 0 for off. A positive rate is needed even at full weight,
        // since it marks the layer as on; clamping in UpdateLayer keeps the weight at 1.
        layer.m_weightRate = layer.m_weight;
    }
    else
    {
        // Over 200 ticks this gives 0.005 or -0.005 per tick. The weight goes on from where it is,
        // so a layer turned around halfway needs half the time.
        layer.m_weightRate = (enable ? 1.0f : -1.0f) / static_cast<float>(t);
    }
    eModelAnimationState* current = layer.m_pCurrent;
    // The end events fire when the fade out begins, not when the layer has vanished. The states
    // stay and keep showing until UpdateLayer finds the weight at 0.
    if (!enable && current && !(current->m_flags & eModelAnimationState::kFlagEnded))
    {
        current->m_flags |= eModelAnimationState::kFlagEnded | eModelAnimationState::kFlagDone;
        if (const eAnimation* a = current->m_animation.Get())
            FireAnimationEvents(layerIndex, current, a->GetEndEvents());
    }
}

// Drops the states of all layers without firing end events itself. The loop raises the same bit
// for each layer, so its effect is that a model without layers is not marked.
void eDynamicModel::ResetControllers()
{
    for (int i = 0; i < m_animationControllers.GetSize(); ++i)
        DirtyUpdateFlag(kUpdatePose);
    FreeLayerStates();
}

// Blend parameters.

bool eDynamicModel::FindBlendParameter(const eAnimationBlendNodeRef& parameter, int* config, int* entry) const
{
    // Returns true as soon as the configuration matches, even when the entry does not; entry is
    // then kNone. Callers that need a weight must test entry as well.
    const eDynamicModelTemplate* t = GetModelTemplate();
    if (!t)
        return false;
    // The resolved objects are compared: a configuration that does not
    // resolve matches a parameter whose configuration does not resolve.
    const eAnimationBlendNodeConfig* wanted = parameter.Get();
    // Indices are stored in bytes with kNone reserved for no match, so configurations and entries
    // from kNone upward cannot be addressed.
    const int configs = std::min(t->m_blendNodeConfigs.GetSize(), static_cast<int>(eModelBlendNodeIndex::kNone));
    for (int c = 0; c < configs; ++c)
    {
        if (t->m_blendNodeConfigs[c].Get() != wanted)
            continue;
        *config = c;
        *entry = eModelBlendNodeIndex::kNone;
        // The index inside the sub-handle finds the slot, and the full value is then compared, so
        // a handle whose slot now holds a different entry does not match. A sub-handle of 0 names
        // no entry.
        const uint32_t sub = static_cast<uint32_t>(parameter.GetSubHandle());
        const int index = parameter.GetSubHandle().GetIndex();
        const bool inRange = wanted && index < wanted->GetSize() && index < eModelBlendNodeIndex::kNone;
        const eAnimationBlendNodeEntry* e = sub != 0 && inRange ? wanted->GetSubObject(index) : nullptr;
        if (e && e->GetSubHandleValue() == sub)
            *entry = index;
        return true;
    }
    return false;
}

// Resolves each blend node's parameter to indices once, so that the per-update reads need no
// search. Slot i belongs to blend node i; a null node or an unknown parameter keeps the default
// index and does not make the call fail.
bool eDynamicModel::BuildBlendInputs(eModelAnimationState* state) const
{
    const eAnimation* a = state->m_animation.Get();
    const int inputs = a ? a->GetBlendNodes().GetSize() : 0;
    if (!a || inputs > kMaxBlendInputs)
        return false;
    state->m_blendInputs.SetSize(inputs, eModelBlendNodeIndex());
    // A size that differs from the request means the array could not grow, and writing the inputs
    // would run past its end.
    if (state->m_blendInputs.GetSize() != inputs)
        return false;
    for (int i = 0; i < inputs; ++i)
    {
        const eAnimationBlendNode* node = a->GetBlendNodes()[i];
        int config = 0;
        int entry = 0;
        if (node && FindBlendParameter(node->GetBlendParameter(), &config, &entry))
            state->m_blendInputs[i] = {static_cast<uint8_t>(config), static_cast<uint8_t>(entry)};
    }
    return true;
}

// Yields 0 for each input that does not lead to a stored weight, so an unresolved parameter feeds
// the animation a plain 0.
float eDynamicModel::GetBlendInputWeight(eModelBlendNodeIndex input) const
{
    if (input.IsNone() || input.config >= m_blendNodeStates.GetSize())
        return 0.0f;
    const cArray<eModelBlendNodeState>& entries = m_blendNodeStates[input.config];
    if (input.entry == eModelBlendNodeIndex::kNone || input.entry >= entries.GetSize())
        return 0.0f;
    return entries[input.entry].m_weight;
}

// Moves a parameter to a value over a time, or at once when the time is 0 or the value is already
// reached. An unknown parameter is ignored.
void eDynamicModel::SetAnimationBlendNodeWeight(const eAnimationBlendNodeRef& parameter, float value, cTimeValue time)
{
    int c = 0;
    int e = 0;
    if (!FindBlendParameter(parameter, &c, &e) || e == eModelBlendNodeIndex::kNone ||
        c >= m_blendNodeStates.GetSize() || e >= m_blendNodeStates[c].GetSize())
        return;
    // Get() cannot be null here: FindBlendParameter yields an entry other than kNone only for a
    // configuration that resolves.
    const eAnimationBlendNodeEntry* entry = parameter.Get()->GetSubObject(e);
    eModelBlendNodeState& s = m_blendNodeStates[c][e];
    if (static_cast<int>(time) == 0 || std::fabs(value - s.m_weight) <= kBlendWeightEpsilon)
    {
        // Setting a resting parameter to the value it already has asks for no pose update, so
        // callers may repeat the call each frame.
        const bool changed = s.m_targetWeight != value || s.m_weightRate != 0.0f;
        s.m_weight = value;
        s.m_targetWeight = value;
        s.m_weightRate = 0.0f;
        if (changed)
            DirtyUpdateFlag(kUpdatePose);
        return;
    }
    const float lo = entry->GetMinWeight();
    const float hi = entry->GetMaxWeight();
    s.m_targetWeight = value < lo ? lo : (value > hi ? hi : value);
    // The time is that of the whole range, not of this move. With a range of 0 to 1 and 200 ticks
    // the rate is 0.005, so going from 0.5 to 1 takes 100 ticks.
    s.m_weightRate = (hi - lo) / Ticks(time);
    DirtyUpdateFlag(kUpdateBlendParameters);
}

// Advances the moving parameters; a rate of 0 marks one at rest. The result says whether some are
// still moving afterwards, so a parameter that arrives in this very step does not count.
bool eDynamicModel::UpdateBlendNodeState(cTimeValue dt)
{
    bool moving = false;
    for (int c = 0; c < m_blendNodeStates.GetSize(); ++c)
        for (int e = 0; e < m_blendNodeStates[c].GetSize(); ++e)
        {
            eModelBlendNodeState& s = m_blendNodeStates[c][e];
            if (s.m_weightRate == 0.0f)
                continue;
            s.m_weight = NextBlendWeight(s, dt);
            if (std::fabs(s.m_targetWeight - s.m_weight) <= kBlendWeightEpsilon)
            {
                // Placed exactly on the target, so no rounding remainder is left and the zero rate
                // ends the movement.
                s.m_weight = s.m_targetWeight;
                s.m_weightRate = 0.0f;
            }
            else
                moving = true;
        }
    // The flag word was cleared before this step ran, so the bit has to be raised again for the
    // movement to go on in the next update.
    if (moving)
        DirtyUpdateFlag(kUpdateBlendParameters);
    return moving;
}

// Computes the weights the next pose update will use without storing them, so that root motion can
// be asked for ahead of the update. The caller provides room for all of the state's inputs.
void eDynamicModel::GetUpdatedAnimationStateInputs(cTimeValue dt, const eModelAnimationState* state,
                                                   float* inputs) const
{
    // UpdateDynamic moves the parameters only when this bit is raised, so without it the stored
    // weights are already the right ones.
    const bool pending = (GetUpdateFlags() & kUpdateBlendParameters) != 0;
    for (int i = 0; i < state->m_blendInputs.GetSize(); ++i)
    {
        const eModelBlendNodeIndex input = state->m_blendInputs[i];
        inputs[i] = GetBlendInputWeight(input);
        if (!pending || input.entry == eModelBlendNodeIndex::kNone || input.config >= m_blendNodeStates.GetSize() ||
            input.entry >= m_blendNodeStates[input.config].GetSize())
            continue;
        const eModelBlendNodeState& s = m_blendNodeStates[input.config][input.entry];
        if (s.m_weightRate == 0.0f)
            continue;
        const float next = NextBlendWeight(s, dt);
        // Must round onto the target by the same rule as UpdateBlendNodeState, or the root motion
        // and the pose would be sampled with different weights.
        inputs[i] = std::fabs(s.m_targetWeight - next) <= kBlendWeightEpsilon ? s.m_targetWeight : next;
    }
}

// The update.

void eDynamicModel::Update(cTimeValue step, cTimeValue time)
{
    // The copy is needed because the base update clears the word. The steps below work from it,
    // and the bits they raise stay in the word for the next update.
    const uint32_t f = GetUpdateFlags();
    // Clears the word, refreshes opacity and material variables and queues
    // the geom's copy.
    eDynamicGeom::Update(step, time);
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh)
        return;
    const eDynamicModelTemplate* t = GetModelTemplate();
    if ((f & kAmbientWork) && t && t->m_bUpdateAmbient)
        UpdateAmbient((f & kUpdateSnap) != 0);
    const bool pose = (f & kPoseWork) != 0;
    if (pose)
        UpdateDynamic(mesh, step, f);
    if (pose || (f & kUpdateColliders))
    {
        // When only colliders are due, the third argument is true: the frames did not change in
        // this update. That pass does not raise kUpdateColliders again because pose is false, so
        // the closing still pass happens once.
        UpdateColliders(mesh, time, !pose, (f & kUpdateSnap) != 0);
        // The pose came to rest: place the bodies once more, still.
        if (pose && !(GetUpdateFlags() & kPoseWork))
            DirtyUpdateFlag(kUpdateColliders);
    }
    if (f & kUpdateAmbient)
        AddToStateChangedList();
}

// Puts the model in its rest pose under its current transform, without looking at layers or
// controllers. The root frame is set even when there is no mesh.
void eDynamicModel::UpdateStatic(const eDynamicMesh* mesh)
{
    cArray<mOCS>& frames = m_modelUpdateState.m_nodeFrames;
    if (frames.GetSize() > 0)
        frames[0] = GetLocalToWorld();
    const int nodes = mesh ? std::min(mesh->m_nodes.GetSize(), frames.GetSize()) : 0;
    for (int n = 1; n < nodes; ++n)
    {
        // Nodes are composed in index order, so only a parent with a lower index has its frame
        // ready. A node with another parent index hangs from the root frame.
        const int parent = mesh->m_nodes[n].m_parent;
        const mOCS& parentFrame = parent >= 0 && parent < n ? frames[parent] : frames[0];
        frames[n].Xform(mesh->m_nodes[n].m_restTransform, parentFrame);
    }
    AddToStateChangedList();
}

// Steps one layer: fades the layer, fades and prunes its states, mixes their keys onto the lower
// layers' result in work, then fires the current state's events. Events come last because they may
// free the states being read above.
void eDynamicModel::UpdateLayer(int layerIndex, const eDynamicMesh* mesh, cTimeValue dt, int nodes, ePoseWork& work)
{
    eModelAnimationController& layer = m_animationControllers[layerIndex];
    layer.m_weight = Clamp01(layer.m_weight + layer.m_weightRate * Ticks(dt));
    // A layer that has just been switched on may also stand at weight 0, for instance after a step
    // of 0 ticks. Its positive rate keeps it from being freed.
    if (layer.m_weight == 0.0f && layer.m_weightRate <= 0.0f)
    {
        DirtyUpdateFlag(kUpdatePose);
        FreeLayerStates(layerIndex);
        return;
    }

    // Crossfade weights, newest first. A state that reaches full weight
    // hides (and frees) the older ones; one whose animation went goes with
    // them.
    for (eModelAnimationState* s = layer.m_pCurrent;;)
    {
        s->m_weight = Clamp01(s->m_weight + s->m_weightRate * Ticks(dt));
        eModelAnimationState* older = s->m_pNext;
        const bool oldest = older == layer.m_pCurrent;
        // An animation can be unloaded while it plays. Its state is given up together with the
        // older ones behind it, and newer states stay.
        if (!s->m_animation.Get())
        {
            FreeAnimationState(layer.m_pCurrent, s);
            break;
        }
        if (oldest)
            break;
        // The exact comparison works because Clamp01 returns exactly 1 once the sum reaches it.
        if (s->m_weight == 1.0f)
        {
            FreeAnimationState(layer.m_pCurrent, older);
            break;
        }
        s = older;
    }
    eModelAnimationState* const current = layer.m_pCurrent;
    // The ring is empty when the current state was itself the one whose animation had gone.
    if (!current)
        return;

    // Decode and mix, oldest first.
    const eAnimationEvent* events[kMaxTimedEvents];
    int numEvents = 0;
    bool currentDone = false;
    int parity = 0;
    // Starts at the oldest state and walks toward the current one, so each newer state is blended
    // over the result of those before it.
    for (eModelAnimationState* s = current->m_pPrev;; s = s->m_pPrev)
    {
        const eAnimation* a = s->m_animation.Get();
        if (a && a->GetBlendNodes().GetSize() <= kMaxBlendInputs)
        {
            float inputs[kMaxBlendInputs] = {};
            const int n = std::min(s->m_blendInputs.GetSize(), kMaxBlendInputs);
            for (int i = 0; i < n; ++i)
                inputs[i] = GetBlendInputWeight(s->m_blendInputs[i]);
            // With no lower result the states take buffers 1, 2, 1 and so on. If the layer ends in
            // buffer 1, the next layer uses row 1 and takes 0, 2, 0, which leaves buffer 1
            // readable as its base throughout.
            const int t = kKeyArrayLookup[std::max(work.base, 0)][parity];
            const bool isCurrent = s == current;
            // Older states go in as already done and without room for events, so only the current
            // state can report its end or timed events.
            bool done = !isCurrent || (s->m_flags & eModelAnimationState::kFlagDone);
            int count = isCurrent ? kMaxTimedEvents : 0;
            // Intervals are taken at the phase before this step and appended behind those of lower
            // layers, within the space that is left.
            if (isCurrent && a->GetIkIntervals().GetSize() > 0)
                work.numIkIntervals += a->GetIkIntervals(kMaxIkIntervals - work.numIkIntervals,
                                                         work.ikIntervals + work.numIkIntervals, s->m_phase, this);
            const float before = s->m_phase;
            bool valid = false;
            if (a->GetKeys(&s->m_phase, dt, 1, nodes, inputs, work.keys[t], &count, events, s->m_doneLeadTime, &done,
                           &valid))
            {
                // A phase that no longer moves lets the pose come to rest. A step of 0 ticks tells
                // nothing about that, so it counts as a change and another update follows.
                if (s->m_phase != before || static_cast<int>(dt) == 0)
                    work.changed = true;
                if (valid)
                {
                    // The very first state is completed from the rest pose and takes the layer's
                    // weight alone. Each later one is laid over the running result by the product
                    // of both weights: a state at 0.5 in a layer at 0.5 contributes 0.25.
                    if (work.mixes == 0)
                        ValidateAnimationKeys(mesh, 1, nodes, layer.m_weight, work.keys[t]);
                    else
                        BlendAnimationKeys(mesh, 1, nodes, s->m_weight * layer.m_weight, work.keys[work.last],
                                           work.keys[t], work.base >= 0 ? work.keys[work.base] : nullptr);
                    // The parity turns only after a valid decode. A failed one may leave rubbish
                    // in its buffer, which the next state then overwrites, and the running result
                    // is not touched.
                    parity ^= 1;
                    work.last = t;
                    ++work.mixes;
                }
                if (isCurrent)
                {
                    numEvents = count;
                    currentDone = done;
                }
            }
        }
        if (s == current)
            break;
    }
    // From here on this layer's result is the base that higher layers fill their missing channels
    // from.
    work.base = work.last;

    // The current state's events; each list stops once an event replaced
    // the state.
    const eAnimation* a = current->m_animation.Get();
    if (!a || !FireAnimationEvents(layerIndex, current, a->GetUpdateEvents()) ||
        !FireAnimationEvents(layerIndex, current, events, numEvents))
        return;
    if (!currentDone || (current->m_flags & eModelAnimationState::kFlagDone))
        return;
    // Set before the events so that the end is reported once, even if an event triggers another
    // update. The end events come before the done events, and the completion callback comes last.
    current->m_flags |= eModelAnimationState::kFlagEnded | eModelAnimationState::kFlagDone;
    FireAnimationEvents(layerIndex, current, a->GetEndEvents());
    FireAnimationEvents(layerIndex, current, a->GetDoneEvents());
    if (m_pAnimationCompleted)
        m_pAnimationCompleted(this, layerIndex);
}

// Produces the node frames for one step: parameters, layers, interval controllers, controller
// selection, then composition. Later steps depend on the results of the earlier ones.
void eDynamicModel::UpdateDynamic(const eDynamicMesh* mesh, cTimeValue dt, unsigned flags)
{
    cArray<mOCS>& frames = m_modelUpdateState.m_nodeFrames;
    // Bounded by the frames, the mesh and the key buffers, so one index is valid in all three
    // below.
    const int nodes = std::min({frames.GetSize(), mesh->m_nodes.GetSize(), eAnimation::kMaxKeys});
    if (nodes <= 0)
        return;
    ePoseWork work;
    // Advanced before the layers run, because they read the stored weights while decoding.
    if (flags & kUpdateBlendParameters)
        work.changed = UpdateBlendNodeState(dt);
    for (int l = 0; l < m_animationControllers.GetSize(); ++l)
        if (m_animationControllers[l].m_pCurrent)
            UpdateLayer(l, mesh, dt, nodes, work);
    // Also called with no intervals when the bit was raised by the previous update; that is how a
    // controller whose interval has ended is released.
    if (work.numIkIntervals > 0 || (flags & kUpdateIkIntervals))
        EnableIkIntervalControllers(work.numIkIntervals, work.ikIntervals);
    int result = work.last;
    // Nothing was decoded, so the buffers hold no keys yet. A weight of 0 writes the rest pose
    // without reading them.
    if (work.mixes == 0)
    {
        result = std::max(work.last, 0);
        ValidateAnimationKeys(mesh, 1, nodes, 0.0f, work.keys[result]);
    }
    // flags is the word from before this update, so a controller activated by an interval just
    // above is selected in the next one.
    if (flags & kUpdateNodeControllers)
        UpdateNodeControllerState();

    const eDynamicModelTemplate* t = GetModelTemplate();
    const eNodeControllerInfo* records = t ? t->GetNodeControllers().GetData() : nullptr;
    const int numRecords = t ? std::min(t->GetNodeControllers().GetSize(), m_nodeControllerEnabled.GetSize()) : 0;
    const auto nextEnabled = [&](int after) {
        for (int k = after + 1; k < numRecords; ++k)
            if (m_nodeControllerEnabled[k])
                return k;
        return -1;
    };
    // A snap composes from keys alone. The pose bit raised at the end then brings the controllers
    // in with the following update.
    int k = (flags & kUpdateSnap) ? -1 : nextEnabled(-1);

    // Node 0 takes the model's own transform, not a key; layers decode from node 1, and the root's
    // motion is reported by CalcMeshRootDelta.
    frames[0] = GetLocalToWorld();
    const eAnimationClipKey* keys = work.keys[result];
    const cArray<int32_t>& order = mesh->m_nodeOrder;
    const int positions = std::min(nodes, order.GetSize());
    for (int n = 1; n < positions; ++n)
    {
        // One cursor is enough because UpdateNodeControllerState enables records only at rising
        // positions. Two enabled records at the same position would leave the cursor stuck on the
        // second.
        if (k >= 0 && records[k].m_nodeOrderPos == n)
        {
            if (ApplyNodeController(k, frames.GetData(), keys, dt, mesh))
                work.changed = true;
            k = nextEnabled(k);
            continue;
        }
        const int i = order[n];
        if (i <= 0 || i >= nodes)
            continue;
        // The parent's frame is read straight from the array, so m_nodeOrder has to list a parent
        // before its children; otherwise a child would follow the frame of the previous update.
        const int parent = mesh->m_nodes[i].m_parent;
        ComposeKey(keys[i], parent >= 0 && parent < nodes ? frames[parent] : frames[0], &frames[i]);
    }

    if (work.changed || (flags & kUpdateSnap))
        DirtyUpdateFlag(kUpdatePose);
    // Every child hangs from a frame that may have moved.
    if (eDynamicGeom* first = GetFirstChild())
    {
        eDynamicGeom* child = first;
        do
        {
            eDynamicGeom* next = child->GetNextSibling();
            child->SetGeomFlagsOnOff(kFlagTransformDirty, 0);
            child = next;
        } while (child && child != first);
    }
}

// Moves the ambient colour toward the light at the model's position. The step is taken once per
// update and does not depend on the elapsed time.
void eDynamicModel::UpdateAmbient(bool snap)
{
    const mOCS& frame = GetLocalToWorld();
    mVec3 colour;
    eLightEnvironment::GetAmbientColor(GetWorld(), frame.position, &colour);
    // Components above 1 saturate at 255 and do not wrap around; alpha is fixed at 255.
    const eColor target(255, cSaturate<uint8_t>(colour.x * 255.0f), cSaturate<uint8_t>(colour.y * 255.0f),
                        cSaturate<uint8_t>(colour.z * 255.0f));
    eColor& ambient = m_modelUpdateState.m_ambientColor;
    if (ambient == target)
        return;
    if (snap)
    {
        ambient = target;
        return;
    }
    uint32_t argb = 0;
    // Each byte moves on its own, so a channel with a short way to go arrives before the others.
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const int from = static_cast<int>((ambient.GetARGB() >> shift) & 0xFFu);
        const int to = static_cast<int>((target.GetARGB() >> shift) & 0xFFu);
        argb |= static_cast<uint32_t>(StepColourByte(from, to)) << shift;
    }
    ambient = eColor(argb);
    // Keeps the updates coming until the colours match, when the comparison above returns early
    // and the bit stays clear.
    DirtyUpdateFlag(kUpdateAmbient);
}

// Applies a jump of the model at once: a step of 0 ticks poses it at the present phases, without
// node controllers and with the full ambient colour. The physics controller is told afterwards,
// when the new frames are in place.
void eDynamicModel::HandleSnap()
{
    DirtyUpdateFlag(kUpdateSnap);
    Update(cTimeValue(0), cTimeValue(0));
    if (ePhysicsController* controller = GetCurrentPhysicsController())
        controller->OnSnappedTo();
}

void eDynamicModel::HandleLerp()
{
    if (ePhysicsController* controller = GetCurrentPhysicsController())
        controller->OnSnappedTo();
}

// Keys.

void eDynamicModel::ValidateAnimationKeys(const eDynamicMesh* mesh, int first, int end, float weight,
                                          eAnimationClipKey* keys) const
{
    // Makes every key in the range complete: afterwards position and rotation count in full, and
    // what was missing has come from the rest pose.
    end = std::min(end, mesh->m_nodes.GetSize());
    for (int n = std::max(first, 0); n < end; ++n)
    {
        const eDynamicMeshNode& node = mesh->m_nodes[n];
        eAnimationClipKey& key = keys[n];
        const mVec3& restPosition = node.m_restTransform.position;
        // This branch overwrites the key without reading it, so it may be used on a buffer that
        // was not decoded.
        if (weight == 0.0f)
        {
            key.position = restPosition;
            key.rotation = RestRotation(node);
            key.positionWeight = 1.0f;
            key.rotationWeight = 1.0f;
            key.scaleWeight = 0.0f;
            continue;
        }
        // A channel decoded at 0.8 in a layer at 0.5 ends at 0.4, so the key gives 40 percent of
        // the result and the rest pose 60.
        key.positionWeight *= weight;
        key.rotationWeight *= weight;
        key.scaleWeight *= weight;
        if (key.positionWeight < 1.0f)
        {
            // At weight 0 the stored position may be meaningless, so it is replaced and not put
            // through the interpolation.
            if (key.positionWeight == 0.0f)
                key.position = restPosition;
            else
                key.position.Lerp(restPosition, mVec3(key.position), key.positionWeight);
            key.positionWeight = 1.0f;
        }
        if (key.rotationWeight < 1.0f)
        {
            const mQuat rest = RestRotation(node);
            if (key.rotationWeight == 0.0f)
                key.rotation = rest;
            else
                key.rotation.Slerp(rest, mQuat(key.rotation), key.rotationWeight);
            key.rotationWeight = 1.0f;
        }
        // A partial scale is mixed with unit scale. A scale weight of 0 stays 0, which lets
        // ComposeKey skip scaling.
        if (key.scaleWeight > 0.0f && key.scaleWeight < 1.0f)
        {
            key.scale.Lerp(mVec3(1.0f, 1.0f, 1.0f), mVec3(key.scale), key.scaleWeight);
            key.scaleWeight = 1.0f;
        }
    }
}

// Blends a newer state over the running result in two steps: partial channels are completed first,
// then the whole key is interpolated from previous. The result is written into keys; previous and
// base are only read.
void eDynamicModel::BlendAnimationKeys(const eDynamicMesh* mesh, int first, int end, float weight,
                                       const eAnimationClipKey* previous, eAnimationClipKey* keys,
                                       const eAnimationClipKey* base) const
{
    end = std::min(end, mesh->m_nodes.GetSize());
    for (int n = std::max(first, 0); n < end; ++n)
    {
        const eDynamicMeshNode& node = mesh->m_nodes[n];
        const eAnimationClipKey& p = previous[n];
        eAnimationClipKey& k = keys[n];
        // Channels the new keys lack in part are filled from the lower
        // layers' result, or the rest pose without one.
        if (k.positionWeight < 1.0f && p.positionWeight > 0.0f)
        {
            // Take a previous x of 0, a base of 4 and a new key of 8 at position weight 0.5.
            // Filling gives 6, and a blend weight of 0.25 then gives 1.5.
            const mVec3 fill = base ? base[n].position : node.m_restTransform.position;
            if (k.positionWeight == 0.0f)
                k.position = fill;
            else
                k.position.Lerp(fill, mVec3(k.position), k.positionWeight);
        }
        if (k.rotationWeight < 1.0f && p.rotationWeight > 0.0f)
        {
            const mQuat fill = base ? base[n].rotation : RestRotation(node);
            if (k.rotationWeight == 0.0f)
                k.rotation = fill;
            else
                k.rotation.Slerp(fill, mQuat(k.rotation), k.rotationWeight);
        }
        if (p.scaleWeight > 0.0f && k.scaleWeight < 1.0f)
        {
            // A base without scale counts as unit scale, so an animated scale below fades back to
            // normal size under a state that has none.
            const mVec3 fill = base && base[n].scaleWeight > 0.0f ? base[n].scale : mVec3(1.0f, 1.0f, 1.0f);
            if (k.scaleWeight == 0.0f)
                k.scale = fill;
            else
                k.scale.Lerp(fill, mVec3(k.scale), k.scaleWeight);
        }
        k.position.Lerp(p.position, mVec3(k.position), weight);
        k.rotation.Slerp(p.rotation, mQuat(k.rotation), weight);
        k.positionWeight = 1.0f;
        k.rotationWeight = 1.0f;
        // The result carries a scale as soon as either side does. When only the new key has one,
        // it is taken over without interpolation.
        const float scaleWeight = std::max(p.scaleWeight, k.scaleWeight);
        if (scaleWeight > 0.0f && p.scaleWeight > 0.0f)
            k.scale.Lerp(p.scale, mVec3(k.scale), weight);
        k.scaleWeight = scaleWeight;
    }
}

// Node controllers.

void eDynamicModel::UpdateNodeControllerState()
{
    // Decides which controller records take part in composing the pose. A record is enabled only
    // if its controller is running and fits the current mesh state.
    const eDynamicModelTemplate* t = GetModelTemplate();
    if (!t)
        return;
    const cArray<eNodeControllerInfo>& records = t->GetNodeControllers();
    const int count = std::min(records.GetSize(), m_nodeControllerEnabled.GetSize());
    const int meshState = GetMeshState();
    int lastPosition = 0;
    for (int k = 0; k < count; ++k)
    {
        const eNodeControllerInfo& r = records[k];
        const int i = r.m_controllerIndex;
        // Positions must rise strictly, so of several records at one position the first that
        // qualifies wins. Since lastPosition moves on only for enabled records, an inactive one
        // does not block the next.
        bool on = (r.m_meshState == -1 || r.m_meshState == meshState) && r.m_nodeOrderPos > 0 &&
                  r.m_nodeOrderPos > lastPosition;
        if (on)
        {
            switch (r.m_controllerType)
            {
            case kLookAt:
                on = i >= 0 && i < m_lookAtControllers.GetSize() && m_lookAtControllers[i].IsActive();
                break;
            case kIkJoint:
                on = i >= 0 && i < m_ikControllers.GetSize() && m_ikControllers[i].IsActive();
                break;
            case kPhysicsCollider:
            case kVehicleSupport:
            {
                const ePhysicsController* c = GetPhysicsController(i);
                // Only the model's current physics controller may drive nodes, and only through
                // the records made for the shape it is using.
                on = c && i == m_nCurrentController && c->IsActivated() && c->GetCurrentShape() == r.m_subIndex;
                // As unsigned, a negative part index becomes a huge number, so the single upper
                // bound tests below reject it too.
                const auto part = static_cast<unsigned>(r.m_partIndex);
                if (on && r.m_controllerType == kPhysicsCollider)
                {
                    const eSimulatedController* s = AsSimulated(c);
                    const eSimulatedState* state =
                        s && part < static_cast<unsigned>(c->GetNumSubObjects()) ? s->GetState(r.m_partIndex) : nullptr;
                    // Without a body that takes part in the integration the node is left to its
                    // animation.
                    on = state && state->m_pRigidBody && state->m_pRigidBody->GetsPhysicsIntegration();
                }
                else if (on)
                {
                    const bool vehicle = c->IsA(eGroundVehicleController::Type());
                    on = vehicle &&
                         part < static_cast<unsigned>(static_cast<const eGroundVehicleController*>(c)->GetNumSupports());
                }
                break;
            }
            default:
                on = false;
                break;
            }
        }
        m_nodeControllerEnabled[k] = on;
        if (on)
            lastPosition = r.m_nodeOrderPos;
    }
}

// Lets one controller write its nodes' frames in place of their keys. The result tells whether the
// pose has to be updated again because of it.
bool eDynamicModel::ApplyNodeController(int index, mOCS* frames, const eAnimationClipKey* keys, cTimeValue dt,
                                        const eDynamicMesh* mesh)
{
    const eDynamicModelTemplate* t = GetModelTemplate();
    if (!t || index < 0 || index >= t->GetNodeControllers().GetSize())
        return false;
    const eNodeControllerInfo& r = t->GetNodeControllers()[index];
    const int i = r.m_controllerIndex;
    // Switches the record off until UpdateNodeControllerState next selects the records, so the
    // following poses take the node from its key.
    const auto disable = [&] {
        if (index < m_nodeControllerEnabled.GetSize())
            m_nodeControllerEnabled[index] = false;
    };
    switch (r.m_controllerType)
    {
    case kLookAt:
    {
        if (i < 0 || i >= m_lookAtControllers.GetSize())
            return false;
        const cBaseArrayT<eDynamicModelLookAtTemplate>& templates = t->GetLookAtTemplates();
        eModelLookAtController& c = m_lookAtControllers[i];
        c.LookAt(frames, keys, dt, i < templates.GetSize() ? templates[i] : nullptr, i, mesh);
        // The controller may have finished during this call. True is returned all the same, which
        // gives one more update to compose the node without it.
        if (!c.IsActive())
            disable();
        return true;
    }
    case kIkJoint:
    {
        // The whole chain is solved at its first joint.
        if (r.m_subIndex != 0)
            return true;
        if (i < 0 || i >= m_ikControllers.GetSize())
            return false;
        const cBaseArrayT<eDynamicModelIkTemplate>& templates = t->GetIkTemplates();
        const eDynamicModelIkTemplate* ikTemplate = i < templates.GetSize() ? templates[i] : nullptr;
        eModelIkController& c = m_ikControllers[i];
        // frames are the pose's node frames: as many as the update state
        // holds and the mesh has.
        const int numFrames = std::min(m_modelUpdateState.m_nodeFrames.GetSize(), mesh ? mesh->m_nodes.GetSize() : 0);
        // Targets are brought up to date first because the solution is computed toward them.
        c.UpdateIkTargets(frames, numFrames, dt, ikTemplate, this);
        c.ComputeIkSolution(frames, keys, ikTemplate, i, mesh);
        if (!c.IsActive())
            disable();
        return true;
    }
    case kPhysicsCollider:
    case kVehicleSupport:
    {
        const ePhysicsController* c = GetPhysicsController(i);
        if (!c)
            return false;
        c->ApplyNodeControl(frames, keys, r.m_subIndex, r.m_partIndex, mesh);
        const eSimulatedController* s = AsSimulated(c);
        // Sleeping bodies no longer move their nodes, so they do not keep the pose updating.
        return !(s && s->IsSleeping());
    }
    default:
        return false;
    }
}

// Hands the IK intervals of the current states to the matching controllers and releases those
// whose interval is over. Controllers that were activated by other means are left alone.
void eDynamicModel::EnableIkIntervalControllers(int count, const eAnimationIkInterval* const* intervals)
{
    const eDynamicModelTemplate* t = GetModelTemplate();
    const int controllers = std::min(m_ikControllers.GetSize(), kMaxIkControllers);
    const eAnimationIkInterval* assigned[kMaxIkControllers] = {};
    if (t)
    {
        const cBaseArrayT<eDynamicModelIkTemplate>& templates = t->GetIkTemplates();
        for (int j = 0; j < count; ++j)
        {
            const eAnimationIkInterval* interval = intervals[j];
            if (!interval)
                continue;
            for (int c = 0; c < std::min(controllers, templates.GetSize()); ++c)
                if (templates[c] && templates[c]->GetIkId() == interval->GetIkId())
                {
                    // A later interval with the same id replaces an earlier one. Intervals are
                    // gathered from the lowest layer up, so the higher layer wins.
                    assigned[c] = interval;
                    break;
                }
        }
    }
    for (int c = 0; c < controllers; ++c)
    {
        eModelIkController& ik = m_ikControllers[c];
        const eAnimationIkInterval* interval = assigned[c];
        const uint16_t g = ik.m_flags;
        const bool fromInterval = (g & eModelIkController::kFromInterval) != 0;
        if (!interval && !fromInterval)
            continue;
        // A controller that is already active without an interval keeps its target and settings.
        if (interval && (g & eModelIkController::kActive) && !fromInterval)
            continue;
        if (!interval)
        {
            ik.Enable(false);
            continue;
        }
        ik.m_flags |= eModelIkController::kEnabled | eModelIkController::kActive | eModelIkController::kFromInterval;
        ik.m_flags &= static_cast<uint16_t>(~eModelIkController::kNewTarget);
        if (interval->GetUpdateDuringBlend())
            ik.m_flags |= eModelIkController::kKeepUpdating;
        else
            ik.m_flags &= static_cast<uint16_t>(~eModelIkController::kKeepUpdating);
        ik.m_retargetTime = interval->GetRetargetTime();
        // kUpdateIkIntervals makes the next update call this again even if no interval is found,
        // so the controller can be released.
        DirtyUpdateFlag(kUpdatePose | kUpdateNodeControllers | kUpdateIkIntervals);
    }
}

// Root motion.

void eDynamicModel::CalcMeshRootDelta(cTimeValue dt, mVec3* position, mQuat* rotation) const
{
    *position = mVec3::Zero();
    *rotation = mQuat::Identity();
    // Computes the root key the primary layer will have after dt, without advancing phases or
    // weights. Both outputs are already neutral at this point, so each early return reports no
    // motion.
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh || mesh->m_nodes.GetSize() == 0 || m_animationControllers.GetSize() == 0)
        return;
    const eModelAnimationController& layer = m_animationControllers[0];
    const eModelAnimationState* current = layer.m_pCurrent;
    if (!current)
        return;
    const float step = Ticks(dt);
    // The same test by which UpdateLayer frees a layer: one that this step fades out gives no root
    // motion.
    if (Clamp01(layer.m_weight + layer.m_weightRate * step) == 0.0f && layer.m_weightRate <= 0.0f)
        return;

    // The oldest state that still shows: the first at full weight after the
    // step, else the oldest that resolves.
    const eModelAnimationState* start = nullptr;
    // Older states behind one that reaches full weight would be freed by the update, so they must
    // not take part here either.
    const eModelAnimationState* s = current;
    do
    {
        if (s->m_animation.Get())
        {
            start = s;
            if (Clamp01(s->m_weight + s->m_weightRate * step) == 1.0f)
                break;
        }
        s = s->m_pNext;
    } while (s && s != current);
    if (!start)
        return;

    eAnimationClipKey keys[3][1];
    int parity = 0;
    int last = -1;
    // Walks from the oldest visible state to the current one, the same order in which UpdateLayer
    // mixes the pose.
    for (s = start;; s = s->m_pPrev)
    {
        const eAnimation* a = s->m_animation.Get();
        if (a && s->m_blendInputs.GetSize() <= kMaxBlendInputs && a->GetBlendNodes().GetSize() <= kMaxBlendInputs)
        {
            float inputs[kMaxBlendInputs] = {};
            GetUpdatedAnimationStateInputs(dt, s, inputs);
            // GetKeys advances the phase it is given, so it works on a copy and the state keeps
            // its own for the real update.
            float phase = s->m_phase;
            int count = 0;
            bool done = s != current || (s->m_flags & eModelAnimationState::kFlagDone);
            bool valid = false;
            const int t = kRootKeyArrayLookup[parity];
            // Only node 0 is decoded, the one the pose update leaves out. With no event buffer and
            // a count of 0, no timed events are collected, so none can fire twice.
            if (a->GetKeys(&phase, dt, 0, 1, inputs, keys[t], &count, nullptr, s->m_doneLeadTime, &done, &valid) &&
                valid)
            {
                if (last < 0)
                    ValidateAnimationKeys(mesh, 0, 1, layer.m_weight, keys[t]);
                else
                    BlendAnimationKeys(mesh, 0, 1, s->m_weight * layer.m_weight, keys[last], keys[t], nullptr);
                parity ^= 1;
                last = t;
            }
        }
        if (s == current)
            break;
    }
    // If no state gave valid keys, the outputs keep their zero offset and identity rotation.
    if (last >= 0)
    {
        *position = keys[last][0].position;
        *rotation = keys[last][0].rotation;
    }
}
