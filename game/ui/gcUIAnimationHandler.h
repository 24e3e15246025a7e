#pragma once
// Plays UI animations on template instances. The handler keeps a ring of
// playing animations (states), each bound to one template instance and one
// layer; the ring order is the order of updating, so later states apply on
// top of earlier ones. A newer animation on the same instance and layer
// blends in over a number of updates, pulling each float attribute a further
// 1/counter of the way, and then replaces the older ones. The instance hears
// of the ends through OnAnimationEvent: finished, looped and replaced.
#include "core/cHandle.h"
#include "core/cTimeValue.h"

#include <cstdint>
#include <vector>

class cInStream;
class cOutStream;
class gcUIAnimation;
class gcUIDialogInstance;
class gcUITemplateInstance;

// One playing animation: a zero-filled record in the game's dynamic instance
// pool.
struct gcUIAnimationState
{
    static constexpr uint32_t kFlagActive = 0x1;       // the blend counter counts down
    static constexpr uint32_t kFlagBlendPending = 0x2; // the end of the blend-in is still to be told
    static constexpr int kEventBlendedIn = 1;
    static constexpr int kEventLooped = 2;
    static constexpr int kEventFinished = 4;

    // Applies every track at the current time, then advances by dt; the
    // events that happened (finished when the animation is gone).
    int Update(cTimeValue dt);

    uint32_t m_nFlags = 0;
    cHandleT<gcUIAnimation> m_animation;
    cTimeValue m_length = 0;
    cTimeValue m_time = 0;
    int m_nLayer = 0;
    int m_nBlend = 0;
    gcUITemplateInstance* m_pInstance = nullptr;
    gcUIAnimationState* m_pPrev = nullptr;
    gcUIAnimationState* m_pNext = nullptr;
};

class gcUIAnimationHandler
{
public:
    static constexpr uint32_t kFlagUpdating = 0x1;

    gcUIAnimationHandler() = default;
    ~gcUIAnimationHandler() { DeleteAllStates(); }
    gcUIAnimationHandler(const gcUIAnimationHandler&) = delete;
    gcUIAnimationHandler& operator=(const gcUIAnimationHandler&) = delete;

    // Starts animation on instance in layer, blending in over blend updates
    // (at once in an empty handler). Playing it again while it plays
    // changes nothing; playing it while another replaces it takes it back.
    void PlayAnimation(cHandleT<gcUIAnimation> animation, gcUITemplateInstance* instance, int layer, int blend);
    // Updates every state by dt and tells the instances what happened. Not
    // re-entrant: a state started from an event is first updated next time.
    void Update(cTimeValue dt);
    // Removes, telling their instance, the listed states of instance and
    // layer; their entries are emptied.
    void DeleteOldStates(gcUITemplateInstance* instance, int layer, gcUIAnimationState** states, int count);
    // Removes every state silently.
    void DeleteAllStates();
    // Removes every state of an instance that is going away, silently.
    void DeleteStatesOf(const gcUITemplateInstance* instance);

    // The saved states, in ring order: for each bit 1, the flags, the
    // animation's key, length, time, layer, blend counter and the reference
    // of its template instance; then bit 0.
    void Write(cOutStream& stream) const;
    // Replaces every state with those of the record, each made as
    // PlayAnimation makes one (a state that cannot be had is read and
    // dropped). An instance that does not lie within dialog is read as
    // none. False when the stream ran out, a reference was refused or the
    // record holds more than kMaxSavedStates states.
    bool Read(cInStream& stream, const gcUIDialogInstance* dialog);
    static constexpr int kMaxSavedStates = 1024;

    gcUIAnimationState* GetFirstState() const { return m_pHead; }
    uint32_t GetFlags() const { return m_nFlags; }

private:
    static gcUIAnimationState* NewState();
    void Link(gcUIAnimationState* state, gcUIAnimationState* after);
    void Unlink(gcUIAnimationState* state);
    // Unlinks and frees; an update in progress passes over it.
    void Delete(gcUIAnimationState* state);
    // Unlinks, tells the instance, frees.
    void Remove(gcUIAnimationState* state, int message);

    uint32_t m_nFlags = 0;
    gcUIAnimationState* m_pHead = nullptr;
    // The states of the update in progress; kept between updates, so no
    // update allocates once it has seen its largest ring.
    std::vector<gcUIAnimationState*> m_updating;
};
