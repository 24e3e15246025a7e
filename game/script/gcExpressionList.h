#pragma once
// An owned list of actions run in the frame that is current: the body of an
// event and of every action that nests one (loops, branches). Running a list
// pushes nothing; it stops after an action that leaves a stop flag set in
// the frame's stack data.
#include "core/cBaseArray.h"
#include "game/script/gcAction.h"

#include <cstdint>

class gcExpressionList
{
public:
    // The actions belong to owner.
    explicit gcExpressionList(cBase* owner) : m_actions(owner) {}
    gcExpressionList(const gcExpressionList&) = delete;
    // Deep copy: each action cloned into the pool that holds this list.
    gcExpressionList& operator=(const gcExpressionList& source)
    {
        m_actions = source.m_actions;
        return *this;
    }

    // A nested block of any version holding the actions as an owning array
    // of polymorphic objects; objects that are not actions, and actions
    // whose type or block cannot be read, are dropped. False when the block
    // is broken or its data ends early.
    bool Read(cReadBlock& enclosing);
    // Inserts an action before index (0 to the count), owned by the list.
    // Answers the index, or -1 with the action still the caller's.
    int Insert(int index, gcAction* action);

    // Runs the actions in the current frame and answers the frame's result
    // (0.0 without a frame). The frame's current action is put back after.
    float Evaluate() const;
    // Visits each action as a reference held by from.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) const;

    // Actions that lists evaluated since the program started (commented-out
    // ones and empty slots are not counted). Lists run on the main thread
    // only; the count wraps at 2^32.
    static uint32_t GetActionsEvaluated() { return s_nActionsEvaluated; }

    bool IsEmpty() const { return m_actions.GetSize() == 0; }
    int GetSize() const { return m_actions.GetSize(); }
    gcAction* operator[](int i) const { return m_actions[i]; }
    cBaseArrayT<gcAction>& GetActions() { return m_actions; }

private:
    friend class gcEvent;
    // Evaluates each action that is not commented out, as the current
    // frame's current action, until one leaves a stop flag set. A frame
    // must be current.
    void Run() const;

    cBaseArrayT<gcAction> m_actions;
    static uint32_t s_nActionsEvaluated;
};
