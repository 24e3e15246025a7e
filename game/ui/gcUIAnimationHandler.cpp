/*
 * Keeps the playing animations in a circular list and steps them once per Update. PlayAnimation
 * links a state behind the older ones of its instance and layer; Update copies the ring into
 * m_updating, lets a state write its tracks to the widgets and acts on the events it returns. When
 * a blend-in ends, the earlier states of that instance and layer are removed, so the newest has to
 * stand after them. Event handlers may change the ring during an update, which is why Delete also
 * empties entries of m_updating.
 */
#include "game/ui/gcUIAnimationHandler.h"

#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUITemplateInstance.h"

#include <algorithm>

// States.

int gcUIAnimationState::Update(cTimeValue dt)
{
    const gcUIAnimation* animation = m_animation.Get();
    if (!animation)
        return kEventFinished;
    // The counter makes the steps even: with 4 updates the weights are 1/4, 1/3, 1/2 and 1, which
    // moves an attribute that nothing else writes to 1/4, 2/4, 3/4 and all of the way to a fixed
    // target.
    const float weight = m_nBlend <= 0 ? 1.0f : 1.0f / static_cast<float>(m_nBlend);
    const bool loop = animation->IsLooping();
    const cBaseArrayT<gcUIAnimationNode>& nodes = animation->GetNodes();
    for (int i = 0; i < nodes.GetSize(); ++i)
    {
        const gcUIAnimationNode* node = nodes[i];
        gcUIWidgetInstance* widget = node ? node->FindWidget(m_pInstance) : nullptr;
        if (!widget)
            continue;
        const cBaseArrayT<gcUIAnimationTrack>& tracks = node->GetTracks();
        for (int t = 0; t < tracks.GetSize(); ++t)
            if (const gcUIAnimationTrack* track = tracks[t])
                track->Apply(m_time, m_length, loop, weight, widget);
    }

    int events = 0;
    // The countdown follows the tracks, so a blend of 1 applies at full weight and reports its end
    // in the same update. A state being replaced has lost kFlagActive and keeps its counter for
    // PlayAnimation to read.
    if (m_nBlend > 0 && (m_nFlags & kFlagActive))
        --m_nBlend;
    if (m_nBlend == 0 && (m_nFlags & kFlagBlendPending))
    {
        m_nFlags &= ~kFlagBlendPending;
        events |= kEventBlendedIn;
    }
    m_time += dt;
    if (m_time < m_length)
        return events;
    if (loop)
    {
        // The overshoot is carried over: with length 100, time 90 and dt 30 the new time is 20,
        // not 0.
        m_time -= m_length;
        events |= kEventLooped;
    }
    else if (m_nBlend == 0)
    {
        events |= kEventFinished;
    }
    return events;
}

// The ring.

gcUIAnimationState* gcUIAnimationHandler::NewState()
{
    gcGame* game = gcGame::s_pGame;
    if (!game)
        return nullptr;
    // The state comes from the pool by placement new, so it has to be given back through Delete,
    // not with a plain delete.
    cMemPool* pool = &game->GetDynamicInstancePool();
    cMemBlockSuspend suspend(pool);
    return new (pool) gcUIAnimationState();
}

void gcUIAnimationHandler::Link(gcUIAnimationState* state, gcUIAnimationState* after)
{
    if (!m_pHead)
    {
        state->m_pPrev = state;
        state->m_pNext = state;
        m_pHead = state;
        return;
    }
    // No insertion point: at the end, just before the head.
    gcUIAnimationState* prev = after ? after : m_pHead->m_pPrev;
    state->m_pPrev = prev;
    state->m_pNext = prev->m_pNext;
    prev->m_pNext->m_pPrev = state;
    prev->m_pNext = state;
}

void gcUIAnimationHandler::Unlink(gcUIAnimationState* state)
{
    // Null links mark a state outside the ring. Remove relies on this, because Delete calls Unlink
    // a second time.
    if (!state->m_pNext)
        return;
    if (state->m_pNext == state)
    {
        m_pHead = nullptr;
    }
    else
    {
        state->m_pPrev->m_pNext = state->m_pNext;
        state->m_pNext->m_pPrev = state->m_pPrev;
        if (m_pHead == state)
            m_pHead = state->m_pNext;
    }
    state->m_pPrev = nullptr;
    state->m_pNext = nullptr;
}

void gcUIAnimationHandler::Delete(gcUIAnimationState* state)
{
    Unlink(state);
    std::replace(m_updating.begin(), m_updating.end(), state, static_cast<gcUIAnimationState*>(nullptr));
    state->~gcUIAnimationState();
    cMemPool::FreePtr(state);
}

void gcUIAnimationHandler::Remove(gcUIAnimationState* state, int message)
{
    Unlink(state);
    // What the event needs is copied out first, since the state is freed before the instance is
    // told. A handler that plays animations thus finds the ring in order.
    gcUITemplateInstance* instance = state->m_pInstance;
    const cHandleT<gcUIAnimation> animation = state->m_animation;
    const int layer = state->m_nLayer;
    Delete(state);
    if (instance)
        instance->OnAnimationEvent(
            animation, layer,
            gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(message)));
}

// Playing.

void gcUIAnimationHandler::PlayAnimation(cHandleT<gcUIAnimation> animation, gcUITemplateInstance* instance, int layer,
                                         int blend)
{
    const gcUIAnimation* played = animation.Get();
    if (!played || !instance)
        return;
    gcUIAnimationState* found = nullptr;
    gcUIAnimationState* after = nullptr;
    for (gcUIAnimationState* s = m_pHead; s;)
    {
        // The ring has no null end, so the step back to the head is turned into null to stop the
        // walk.
        gcUIAnimationState* next = s->m_pNext != m_pHead ? s->m_pNext : nullptr;
        if (s->m_pInstance == instance)
        {
            if (s->m_nLayer == layer)
            {
                if (s->m_animation == animation)
                    found = s;
                else
                    s->m_nFlags &= ~gcUIAnimationState::kFlagActive;
            }
            // The last state of the instance in this layer or a higher one: layers 3, 2, 1 and a
            // new state for 2 give 3, 2, new, 1. The found state is left out because it is
            // unlinked below and could not serve as insertion point.
            if (s != found && s->m_nLayer >= layer)
                after = s;
        }
        s = next;
    }
    if (found && (found->m_nFlags & gcUIAnimationState::kFlagActive))
        return;

    gcUIAnimationState* state = found;
    if (state)
    {
        // Taken back while it was being replaced: it blends in again from
        // where it stands, over what is left of the new blend.
        Unlink(state);
        state->m_nFlags = gcUIAnimationState::kFlagActive | gcUIAnimationState::kFlagBlendPending;
        // A request of 10 with 4 still on the counter gives 6; a counter above the request gives
        // 0, that is full weight at once.
        state->m_nBlend = std::max(blend - state->m_nBlend, 0);
    }
    else
    {
        state = NewState();
        if (!state)
            return;
        state->m_nFlags = gcUIAnimationState::kFlagActive | gcUIAnimationState::kFlagBlendPending;
        state->m_animation = animation;
        state->m_length = played->GetLength(instance);
        state->m_time = 0;
        state->m_nLayer = layer;
        // Any state in the handler, even one of another instance, makes the blend count.
        state->m_nBlend = m_pHead ? blend : 0;
        state->m_pInstance = instance;
    }
    Link(state, after);
}

void gcUIAnimationHandler::Update(cTimeValue dt)
{
    if (m_nFlags & kFlagUpdating)
        return;
    m_nFlags |= kFlagUpdating;

    m_updating.clear();
    for (gcUIAnimationState* s = m_pHead; s;)
    {
        m_updating.push_back(s);
        s = s->m_pNext != m_pHead ? s->m_pNext : nullptr;
    }
    const int count = static_cast<int>(m_updating.size());
    for (int i = 0; i < count; ++i)
    {
        gcUIAnimationState* state = m_updating[static_cast<size_t>(i)];
        if (!state)
            continue;
        const int events = state->Update(dt);
        if (events & gcUIAnimationState::kEventBlendedIn)
            DeleteOldStates(state->m_pInstance, state->m_nLayer, m_updating.data(), i);
        // An event handler may have taken the state away meanwhile.
        if (m_updating[static_cast<size_t>(i)] != state)
            continue;
        if (events & gcUIAnimationState::kEventFinished)
            Remove(state, gcStateMessages::kAnimationFinished);
        else if ((events & gcUIAnimationState::kEventLooped) && state->m_pInstance)
            state->m_pInstance->OnAnimationEvent(state->m_animation, state->m_nLayer,
                                                 gcGameGlobals::GetSystemMessage(gcStateMessages::kAnimationLooped));
    }

    m_updating.clear();
    m_nFlags &= ~kFlagUpdating;
}

void gcUIAnimationHandler::DeleteOldStates(gcUITemplateInstance* instance, int layer, gcUIAnimationState** states,
                                           int count)
{
    for (int i = 0; i < count; ++i)
    {
        gcUIAnimationState* state = states[i];
        if (state && state->m_pInstance == instance && state->m_nLayer == layer)
        {
            // Emptied before the event goes out, so the list holds no freed pointer while a
            // handler runs.
            states[i] = nullptr;
            Remove(state, gcStateMessages::kAnimationReplaced);
        }
    }
}

void gcUIAnimationHandler::DeleteAllStates()
{
    while (m_pHead)
        Delete(m_pHead);
}

void gcUIAnimationHandler::DeleteStatesOf(const gcUITemplateInstance* instance)
{
    for (gcUIAnimationState* s = m_pHead; s;)
    {
        gcUIAnimationState* next = s->m_pNext != m_pHead ? s->m_pNext : nullptr;
        if (s->m_pInstance == instance)
        {
            // Deleting the head makes next the new head, and the walk then ends when it would come
            // back to that one.
            const bool wasLast = next == nullptr;
            Delete(s);
            if (wasLast || !m_pHead)
                break;
        }
        s = next;
    }
}
