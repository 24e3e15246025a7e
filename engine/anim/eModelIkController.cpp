/*
 * Fades one chain of a pose toward its targets and decides when those targets come, move and go.
 * UpdateIkTargets runs first: while an interval drives the controller it may look for a target
 * with a ray; then it moves the states' weights, frees the finished states and moves the
 * controller's own weight. ComputeIkSolution then composes the chain, mixes the targets into a
 * position frame and an aim frame and hands them to the solver. The two kinds of weight stay
 * apart: the states' weights share out the targets among themselves, while m_weight mixes the
 * solved chain with the animation.
 */
#include "engine/anim/eModelIkController.h"

#include "core/cMemPool.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eIkSolver.h"
#include "engine/physics/eCollisionIterator.h"
#include "engine/physics/eRayCollisionIterator.h"
#include "engine/world/eSurfaceProperty.h"
#include "math/mMath.h"
#include "math/mQuat.h"
#include "math/mRay.h"

#include <utility>

namespace
{
constexpr float kRatePerTick = 1.0f / 600.0f;
// Flags of the target search ray.
constexpr uint32_t kSearchRayFlags = 0x4;

// Weight per tick of a blend over the given seconds.
float BlendRate(float seconds)
{
    // For 0.5 seconds this gives 1/300 per tick, so the blend takes 300 ticks. A time of 0 or less
    // avoids the division.
    return seconds > 0.0f ? kRatePerTick / seconds : eModelIkController::kInstantRate;
}

// The world frame that carries a target: the model's collider, or the
// model itself for collider -1 (or a collider it no longer has).
mOCS CarrierFrame(const eDynamicModel* model, int collider)
{
    mOCS frame;
    if (collider >= 0 && collider < model->GetNumColliderStates())
        model->GetColliderToWorld(collider, &frame);
    else
        frame = const_cast<eDynamicModel*>(model)->GetLocalToWorld();
    return frame;
}

// The memory belongs to a pool and is not given back by delete, so the destructor is run by hand
// first.
void FreeState(eModelIkState* state)
{
    state->~eModelIkState();
    cMemPool::FreePtr(state);
}

eModelIkState::eModelIkMode IntervalMode(int32_t targetMode)
{
    switch (targetMode)
    {
    case 0:
        return eModelIkState::kPosition;
    case 2:
        return eModelIkState::kAim;
    default:
        return eModelIkState::kPositionOrientation;
    }
}
} // namespace

// A copy takes the flags and the weight but no targets, since two controllers would otherwise free
// the same states.
eModelIkController& eModelIkController::operator=(const eModelIkController& other)
{
    if (this != &other)
    {
        RemoveAllStates();
        CopySettings(other);
    }
    return *this;
}

eModelIkController::eModelIkController(eModelIkController&& other) noexcept
{
    *this = std::move(other);
}

eModelIkController& eModelIkController::operator=(eModelIkController&& other) noexcept
{
    if (this == &other)
        return *this;
    RemoveAllStates();
    CopySettings(other);
    // The states hold no pointer to their controller, so handing over the head, the current state
    // and the count moves the whole ring. Clearing them in other keeps its destructor from freeing
    // the states.
    m_pTargetStates = std::exchange(other.m_pTargetStates, nullptr);
    m_pCurrentState = std::exchange(other.m_pCurrentState, nullptr);
    m_numTargetStates = std::exchange(other.m_numTargetStates, 0);
    return *this;
}

void eModelIkController::CopySettings(const eModelIkController& other)
{
    m_flags = other.m_flags;
    m_frame = other.m_frame;
    m_weight = other.m_weight;
    m_blendInRate = other.m_blendInRate;
    m_blendOutRate = other.m_blendOutRate;
    m_retargetElapsed = other.m_retargetElapsed;
    m_retargetTime = other.m_retargetTime;
}

void eModelIkController::Reset()
{
    m_flags = 0;
    m_frame = mOCS::Identity();
    m_weight = 0.0f;
    m_blendInRate = 0.0f;
    m_blendOutRate = 0.0f;
    m_retargetElapsed = -1.0f;
    m_retargetTime = -1.0f;
    m_pCurrentState = nullptr;
    RemoveAllStates();
}

void eModelIkController::ClearIntervalData()
{
    m_flags &= static_cast<uint16_t>(~(kFromInterval | kSearchAgain | kNewTarget));
    m_retargetElapsed = -1.0f;
    m_retargetTime = -1.0f;
}

void eModelIkController::SetTarget(const mOCS& frame, const eGeom* carrier, int collider,
                                   const eSurfacePropertyRef& surface, int node, eModelIkState::eModelIkMode mode,
                                   float rate, bool newTarget, bool fromInterval)
{
    const eDynamicModel* model =
        carrier && carrier->IsA(eDynamicModel::Type()) ? static_cast<const eDynamicModel*>(carrier) : nullptr;
    eModelIkState* state = nullptr;
    if (!newTarget && m_numTargetStates > 0)
    {
        // The current state can be null here after its removal while others still fade out; the
        // call then changes nothing but the rates.
        state = m_pCurrentState;
        if (state && state->m_pTargetModel && state->m_pTargetModel != model)
        {
            state->m_pTargetModel->RemoveIkTargetState(state);
            state->m_pTargetModel = nullptr;
        }
    }
    else
    {
        // Returns before the rates are touched, so a refused target leaves the running blends as
        // they were.
        if (m_numTargetStates >= kMaxTargetStates)
            return;
        cMemPool* pool = eAnimation::GetPool();
        state = pool ? cPoolNew<eModelIkState>(pool) : nullptr;
        if (!state)
            return;
        if (!m_pTargetStates)
        {
            m_pTargetStates = state;
            state->m_pRingNext = state;
            state->m_pRingPrev = state;
        }
        else
        {
            eModelIkState* last = m_pTargetStates->m_pRingPrev;
            last->m_pRingNext = state;
            state->m_pRingPrev = last;
            state->m_pRingNext = m_pTargetStates;
            m_pTargetStates->m_pRingPrev = state;
        }
        m_pCurrentState = state;
        // The first target has nothing to crossfade with and starts at full weight; the
        // controller's own weight does the fading in. Later targets start at 0 and rise as the
        // others fall.
        if (m_numTargetStates == 0)
            state->m_weight = 1.0f;
        ++m_numTargetStates;
    }

    if (state)
    {
        state->m_frame = frame;
        state->m_surface = surface;
        state->m_mode = mode;
        state->m_node = node;
        state->m_bFromInterval = fromInterval;
        state->m_rate = rate;
        if (model)
        {
            // The frame is also kept relative to the carrier so that it can be carried along
            // later: a target at x 12 on an unrotated carrier at x 10 is stored as x 2. The state
            // is linked only if it has no carrier yet, so it does not enter the model's ring
            // twice.
            const mOCS world = CarrierFrame(model, collider);
            if (!state->m_pTargetModel)
                const_cast<eDynamicModel*>(model)->AddIkTargetState(state);
            state->m_relativeFrame.XformInv(frame, world);
            state->m_pTargetModel = const_cast<eDynamicModel*>(model);
            state->m_targetCollider = collider;
        }
        else
        {
            state->m_relativeFrame = frame;
            state->m_pTargetModel = nullptr;
            state->m_targetCollider = -1;
        }
    }

    // One rate for all keeps a crossfade balanced: at 0.01 per tick, 30 ticks take the old target
    // from 1 to 0.7 and the new one from 0 to 0.3.
    eModelIkState* s = m_pTargetStates;
    for (int i = 0; s && i < m_numTargetStates; ++i, s = s->m_pRingNext)
        s->m_rate = rate;
}

void eModelIkController::UpdateIntervalTarget(mOCS* frames, int numFrames, cTimeValue dt,
                                              const eDynamicModelIkTemplate* ikTemplate, const eDynamicModel* model)
{
    if (m_retargetElapsed >= 0.0f)
        m_retargetElapsed += dt.GetSeconds();
    const mVec2& times = ikTemplate->GetBlendTimes();
    m_blendInRate = BlendRate(times.x);
    m_blendOutRate = BlendRate(times.y);
    // Crossfades between targets take the mean of both times: 0.2 and 0.4 seconds give 0.3.
    const float rate = BlendRate(0.5f * (times.x + times.y));
    const eModelIkState::eModelIkMode mode = IntervalMode(ikTemplate->m_targetMode);
    const int k = mMax(0, ikTemplate->m_internalTargetNode);
    // A reference node the pose does not hold (a template's node index on
    // a mesh of fewer nodes) gives no target.
    if (k >= numFrames)
        return;
    // A current target that did not come from an interval is not followed; a search that hits then
    // adds a new one beside it.
    eModelIkState* current = m_pCurrentState && m_pCurrentState->m_bFromInterval ? m_pCurrentState : nullptr;

    if (ikTemplate->HasInternalTarget())
    {
        // The same node only refreshes the state already there, while another node adds a state
        // and so crossfades. No ray is cast in this case.
        const bool newTarget = !(current && current->m_node == k);
        SetTarget(frames[k], nullptr, -1, eSurfacePropertyRef(), k, mode, rate, newTarget, true);
        return;
    }

    const mOCS& reference = frames[k];
    const mVec3& up = reference.basis.up;
    const mVec3& forward = reference.basis.forward;
    const mVec3& right = reference.basis.right;
    mVec3 p = reference.position;
    if (current)
    {
        // The carrier is gone, so the relative frame has no use; p stays at the reference node and
        // the search starts there.
        if (current->m_bTargetChanged)
        {
            SetNeedsTargetUpdate();
            current->m_bTargetChanged = false;
        }
        else if (IsEnabled() && NeedsUpdateDuringBlend() && m_weight < 1.0f)
        {
            SetNeedsTargetUpdate();
        }
        else
        {
            const mOCS world = current->m_pTargetModel ? CarrierFrame(current->m_pTargetModel, current->m_targetCollider)
                                                       : mOCS::Identity();
            // The target is carried to where its carrier is now. A fixed target has its world
            // frame stored, which the identity leaves in place. A move beyond the tolerance asks
            // for a new search.
            p.Xform(current->m_relativeFrame.position, world);
            if (!p.ApproxEqual(current->m_frame.position, 0.00001f))
                SetNeedsTargetUpdate();
            if (const eSurfaceProperty* surface = current->m_surface.GetSubObject(0))
            {
                mVec3 v;
                surface->GetSurfaceVelocity(up, world.basis, &v);
                p.AddScaled(v, dt.GetSeconds());
                if (v != mVec3::Zero())
                    SetNeedsTargetUpdate();
            }
            // The drift across the up axis is held to kMaxDrift.
            mVec3 d;
            d.Sub(p, reference.position);
            mVec3 across;
            across.AddScaled(d, up, -d.Dot(up));
            // A drift of 5 gives the factor -(1 - 2 / 5) = -0.6, which leaves 2; the part along up
            // is untouched. Drift by itself asks for no search, so a target at rest holds while
            // the node moves away.
            const float drift = across.Length();
            if (drift > kMaxDrift)
                p.AddScaled(across, -(1.0f - kMaxDrift / drift));
        }
    }

    // The first search is due at once, later ones when m_retargetTime has passed; a time of 0 or
    // less means no repeats by time.
    const bool due = m_retargetElapsed < 0.0f || (m_retargetTime > 0.0f && m_retargetElapsed > m_retargetTime);
    if (!NeedsTargetUpdate() && !due)
        return;
    mVec3 start;
    start.AddScaled(p, up, ikTemplate->m_rayLengths.x);
    mVec3 end;
    end.AddScaled(p, up, -ikTemplate->m_rayLengths.y);
    eRayHit hit;
    eRayCollisionIterator ray(static_cast<unsigned int>(ikTemplate->m_collisionMask), 0, 0, kSearchRayFlags,
                              mRay(start, end), &hit);
    if (model)
        ray.AddIgnoreGeom(model->GetRoot(), true, -1);
    ray.Traverse();
    if (!ray.Hit())
    {
        // Nothing within reach: the controller fades out at its blend-out rate with the old target
        // still in place, and the retarget clock is not restarted.
        Enable(false);
        return;
    }
    mOCS target;
    target.position = hit.m_point;
    const mVec3& n = hit.m_normal;
    target.basis.up = n;
    // The target keeps the node's forward as far as the surface allows. When forward lies within
    // about 1.1 degrees of the normal's line, their cross product is nearly zero and gives no
    // usable axis, so the node's right axis is used instead.
    if (mAbs(n.Dot(forward)) <= 0.9998f)
    {
        target.basis.right.Cross(forward, n);
        target.basis.right.Normalize();
        target.basis.forward.Cross(n, target.basis.right);
    }
    else
    {
        target.basis.forward.Cross(n, right);
        target.basis.forward.Normalize();
        target.basis.right.Cross(target.basis.forward, n);
    }
    // Without a new state the current one jumps to the hit with no crossfade.
    const bool newTarget = NeedsNewTarget() || !current;
    SetTarget(target, hit.m_pGeom, hit.m_colliderIndex, hit.m_surface, -1, mode, rate, newTarget, true);
    m_retargetElapsed = 0.0f;
}

void eModelIkController::UpdateIkTargets(mOCS* frames, int numFrames, cTimeValue dt,
                                         const eDynamicModelIkTemplate* ikTemplate, const eDynamicModel* model)
{
    if (!frames)
        numFrames = 0;
    if (IsMarkedAsInterval() && ikTemplate)
    {
        UpdateIntervalTarget(frames, numFrames, dt, ikTemplate, model);
        m_flags &= static_cast<uint16_t>(~(kSearchAgain | kNewTarget));
    }

    eModelIkState* s = m_pTargetStates;
    for (int i = 0; s && i < m_numTargetStates; ++i, s = s->m_pRingNext)
    {
        // Only node targets get a fresh frame here; one on a carrier keeps the frame of its last
        // SetTarget.
        if (s->m_node >= 0 && s->m_node < numFrames)
            s->m_frame = frames[s->m_node];
        s->Update(dt, s == m_pCurrentState);
    }
    RemoveCompletedStates();

    const float ticks = static_cast<float>(static_cast<int>(dt));
    // With a rate of 1/300 and 20 ticks per update the weight climbs from 0 to 1 in 15 updates.
    // The clamp gives exactly 0 at the bottom, which the test in ComputeIkSolution relies on.
    if (IsEnabled())
        m_weight = mMin(1.0f, m_weight + m_blendInRate * ticks);
    else
        m_weight = mMax(0.0f, m_weight - m_blendOutRate * ticks);
}

void eModelIkController::ComputeIkBlendedTargets(mOCS* target, mOCS* aim, float* positionShare,
                                                 float* orientationShare, float* aimShare) const
{
    mVec3 p = mVec3::Zero();
    mQuat q = mQuat::Identity();
    mVec3 a = mVec3::Zero();
    mQuat qa = mQuat::Identity();
    float wp = 0.0f, wo = 0.0f, wa = 0.0f;
    const eModelIkState* s = m_pTargetStates;
    for (int i = 0; s && i < m_numTargetStates; ++i, s = s->m_pRingNext)
    {
        const float w = s->m_weight;
        // A first state of weight 0 would make the slerp share below 0 / 0.
        if (!(w > 0.0f))
            continue;
        mQuat rotation;
        s->m_frame.basis.GetQuat(&rotation);
        if (s->m_mode == eModelIkState::kPosition || s->m_mode == eModelIkState::kPositionOrientation)
        {
            wp += w;
            p.AddScaled(s->m_frame.position, w);
        }
        if (s->m_mode == eModelIkState::kPositionOrientation || s->m_mode == eModelIkState::kOrientation)
        {
            wo += w;
            mQuat from = q;
            // A running average: the first rotation has share 1 and replaces the identity; with
            // weights 0.75 and 0.25 the second is then mixed in by 0.25.
            q.Slerp(from, rotation, w / wo);
        }
        if (s->m_mode == eModelIkState::kAim)
        {
            wa += w;
            a.AddScaled(s->m_frame.position, w);
            mQuat from = qa;
            qa.Slerp(from, rotation, w / wa);
        }
    }
    // Divided, not scaled by the reciprocal: a tiny weight's reciprocal
    // overflows.
    if (wp > 0.0f)
        p.CompDiv(mVec3(wp));
    if (wa > 0.0f)
        a.CompDiv(mVec3(wa));
    // With wp 0.6 and wa 0.4 the shares are 0.6 and 0.4. Targets of orientation only leave the sum
    // at 0, and with it all three shares.
    const float sum = wp + wa;
    *positionShare = sum > 0.0f ? wp / sum : 0.0f;
    // The orientation weights are not part of the sum: their share is held
    // to the whole correction (a position or aim target of tiny weight
    // would otherwise make it overshoot without bound).
    *orientationShare = sum > 0.0f ? mMin(wo / sum, 1.0f) : 0.0f;
    *aimShare = sum > 0.0f ? wa / sum : 0.0f;
    target->basis.SetQuat(q);
    target->position = p;
    aim->basis.SetQuat(qa);
    aim->position = a;
}

void eModelIkController::ComputeIkSolution(mOCS* frames, const eAnimationClipKey* keys,
                                           const eDynamicModelIkTemplate* ikTemplate, int index,
                                           const eDynamicMesh* mesh)
{
    if (!mesh || !ikTemplate || index < 0 || index >= mesh->m_ikControls.GetSize())
        return;
    const eDynamicMeshIkControl& control = mesh->m_ikControls[index];
    const int numNodes = mesh->m_nodes.GetSize();
    const int chain = mMin(control.m_chainNodes.GetSize(), eIkSolver::kMaxNodes);
    // The chain composed from the keys onto its (final) parents.
    for (int i = 0; i < chain; ++i)
    {
        const int node = control.m_chainNodes[i];
        // Each node is built on its parent's frame, so the chain must be listed from parent to
        // child. A bad index stops here with the nodes before it already composed.
        if (node < 0 || node >= numNodes)
            return;
        const int parent = mesh->m_nodes[node].m_parent;
        if (parent < 0 || parent >= numNodes)
            return;
        mOCS local;
        local.basis.SetQuat(keys[node].rotation);
        local.position = keys[node].position;
        frames[node].Xform(local, frames[parent]);
    }

    // The chain is already composed, so leaving here gives the plain animation. An enabled
    // controller at weight 0 goes on if it has targets; one without targets loses its interval
    // mark and so stops searching.
    if (!m_pTargetStates || chain == 0 || (!IsEnabled() && m_weight == 0.0f))
    {
        RemoveAllStates();
        Activate(false);
        ClearIntervalData();
        return;
    }

    mOCS target, aim;
    float positionShare = 0.0f, orientationShare = 0.0f, aimShare = 0.0f;
    ComputeIkBlendedTargets(&target, &aim, &positionShare, &orientationShare, &aimShare);
    const float offset = ikTemplate->m_targetOffset;
    // For a target found by the ray, up is the surface normal, so an offset of 0.1 puts the goal
    // 0.1 off the surface.
    target.position.AddScaled(target.basis.up, offset);
    aim.position.AddScaled(aim.basis.up, offset);

    eIkSolver solver;
    const int first = control.m_chainNodes[0];
    solver.Initialize(frames[mesh->m_nodes[first].m_parent], control.m_effectorFrame, target, aim.position,
                      positionShare, orientationShare, aimShare, ikTemplate->GetIterations(),
                      ikTemplate->m_distanceTolerance, ikTemplate->m_angleTolerance);
    for (int i = 0; i < chain; ++i)
    {
        const int node = control.m_chainNodes[i];
        solver.AddNode(frames[node], node);
        // SetJoint names no node, so it has to follow the AddNode it belongs to. A node without a
        // valid joint index gets no joint.
        const int joint = i < control.m_chainJoints.GetSize() ? control.m_chainJoints[i] : -1;
        if (joint >= 0 && joint < mesh->m_ikJoints.GetSize())
        {
            const eDynamicMeshIkJoint& j = mesh->m_ikJoints[joint];
            solver.SetJoint(j.m_firstFrame, j.m_secondFrame, j.m_kind, j.m_minLimits, j.m_maxLimits);
        }
    }
    float position[eIkSolver::kMaxNodes];
    float orientation[eIkSolver::kMaxNodes];
    ikTemplate->FillWeightArrays(position, orientation, chain);
    solver.SetWeights(position, orientation, chain);
    solver.Solve();
    // The controller's weight enters only here; the shares given to the solver do not include it.
    solver.ApplyFinalLocalToWorlds(keys, m_weight, frames);
}

// The state must be in this controller's ring, as the count is lowered without a check. Its
// carrier is told first, or the model would keep a link to freed memory.
void eModelIkController::RemoveTargetState(eModelIkState* state)
{
    if (!state)
        return;
    if (state == m_pCurrentState)
        m_pCurrentState = nullptr;
    if (state->m_pTargetModel)
    {
        state->m_pTargetModel->RemoveIkTargetState(state);
        state->m_pTargetModel = nullptr;
    }
    if (state->m_pRingNext == state || !state->m_pRingNext)
    {
        if (m_pTargetStates == state)
            m_pTargetStates = nullptr;
    }
    else
    {
        state->m_pRingPrev->m_pRingNext = state->m_pRingNext;
        state->m_pRingNext->m_pRingPrev = state->m_pRingPrev;
        if (m_pTargetStates == state)
            m_pTargetStates = state->m_pRingNext;
    }
    FreeState(state);
    --m_numTargetStates;
}

void eModelIkController::RemoveAllStates()
{
    // Each pass removes the head, and RemoveTargetState moves it on until the last removal sets it
    // to null.
    while (m_pTargetStates)
        RemoveTargetState(m_pTargetStates);
    m_numTargetStates = 0;
}

void eModelIkController::RemoveCompletedStates()
{
    eModelIkState* done[kMaxTargetStates];
    int count = 0;
    eModelIkState* s = m_pTargetStates;
    // The states are collected first, since removing one frees the link that the walk needs next.
    // The exception keeps a new target that is still at 0.
    for (int i = 0; s && i < m_numTargetStates && count < kMaxTargetStates; ++i, s = s->m_pRingNext)
        if (s->m_weight == 0.0f && !(s == m_pCurrentState && IsEnabled()))
            done[count++] = s;
    for (int i = 0; i < count; ++i)
        RemoveTargetState(done[i]);
}
