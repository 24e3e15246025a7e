#pragma once
// An event: a named, owned action list that some object runs when something
// happens (the game, maps, triggers, timers, dialogs, functions, message
// handlers, tasks). Apply is the one way a list is started: it pushes a
// frame (gcEvent::gcStack) that tells every node below it the event's
// parameters and stack data, runs the actions and answers the result.
//
// Frames live in their starters' automatic storage and are strictly nested.
// At most kMaxDepth are current at once: a run that would go deeper answers
// 0.0 and pushes nothing, so scripts that start each other without end (a
// function calling itself, handlers messaging each other) stop there.
//
// Nothing runs while s_nEnableEvents is not exactly 1 (see gcEventDisable).
// Everything here belongs to the main thread.
#include "core/cBase.h"
#include "core/cVector.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcExpressionList.h"
#include "sdk/os/OSMutex.h"

#include <cstdint>

class gcEvent : public cBase
{
    C_REFLECTED_CLASS(gcEvent, cBase)
public:
    class gcStack;
    class gcLoop;

    // Texts naming the frame's slots, in this order.
    enum eSlotLabel
    {
        kLabelParams = 0,       // parameter objects 0-3
        kLabelArguments = 4,    // arguments 0-5
        kLabelEnumerations = 10, // enumeration parameters 0-1
        kLabelLocals = 12,      // locals 0-8
        kLabelObjects = 21,     // object slots 0-4
        kNumSlotLabels = 26
    };

    // name is a constant text, not owned (null for none).
    explicit gcEvent(cBase* owner = nullptr, const char* name = nullptr);
    // Deletes the actions and releases the slot labels.
    ~gcEvent() override;
    gcEvent(const gcEvent&) = delete;
    // The actions are cloned, the name pointer and the slot labels copied;
    // the stored words stay.
    gcEvent& operator=(const gcEvent& source);
    // operator= from a source event; any other source is ignored.
    void AssignCopy(const cBase* source) override;

    // A block of version 2 or 3: the actions in a nested block (dropping
    // what cannot be read), stored words A and B, and in version 3 a block
    // of slot labels, passed over. The event then has no labels. Another
    // version is skipped and leaves the event as it was; false then, and
    // when the data is broken.
    bool Read(cFile& file, cMemPool* pool) override;
    // The name, or the empty text.
    void GetName(char* out) const override;
    // Reports itself, then visits each action.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    bool IsEmpty() const { return m_actions.IsEmpty(); }
    // Runs the actions in a frame of their own and answers stackData's
    // result. Scripts write into stackData (stop flags, result, locals,
    // slots): callers pass data that is theirs to change. With no actions,
    // with events disabled, or at the depth limit nothing is pushed,
    // stackData is not touched and the answer is 0.0.
    float Apply(const gcEventParams& params, const gcEventStackData& stackData) const;

    // The current frame's parameters and stack data; null outside any event.
    static inline const gcEventParams* GetCurParams();
    static inline gcEventStackData* GetCurStackData();

    const char* GetEventName() const { return m_pName; }
    const gcExpressionList& GetActions() const { return m_actions; }
    gcExpressionList& GetActions() { return m_actions; }
    uint32_t GetStoredWordA() const { return m_storedA; }
    uint32_t GetStoredWordB() const { return m_storedB; }

    // Slot labels. Nothing in the game makes them; they are kept and copied
    // for whoever labels an event. Null when the slot has no label.
    const char* GetSlotLabel(int slot) const;
    // Sets the label of a slot (0 to kNumSlotLabels - 1); false when the
    // slot is out of range or the memory is exhausted.
    bool SetSlotLabel(int slot, const char* text);
    bool HasSlotLabels() const { return m_pSlotLabels != nullptr; }

    // 1 while events run; each gcEventDisable lowers it by one.
    static int32_t s_nEnableEvents;
    // A lock for reading events from files; made at start-up (by the game
    // area's start-up), taken by nothing: events are read on one thread at a
    // time.
    static OSMutex s_eventReadsLock;

private:
    struct cSlotLabels
    {
        cVector<char> texts[kNumSlotLabels];
    };
    bool EnsureSlotLabels();
    void ReleaseSlotLabels();

    gcExpressionList m_actions;
    const char* m_pName;
    uint32_t m_storedA = 0;
    uint32_t m_storedB = 0;
    cSlotLabels* m_pSlotLabels = nullptr;
};

// A frame: one per running event, made by whoever runs an event's list (Apply
// and the runners that do the same steps for someone else). Constructing it
// pushes it, unless kMaxDepth frames are current already; destroying it pops
// it.
class gcEvent::gcStack
{
public:
    static constexpr int kMaxDepth = 256;

    gcStack(const gcEvent* event, const gcEventParams& params, gcEventStackData& stackData);
    ~gcStack();
    gcStack(const gcStack&) = delete;
    gcStack& operator=(const gcStack&) = delete;

    // False when the frame could not be pushed (the depth limit): nothing
    // may run in it.
    bool IsPushed() const { return m_bPushed; }

    gcStack* GetPrevious() const { return m_pPrevious; }
    const gcAction* GetCurAction() const { return m_pCurAction; }
    void SetCurAction(const gcAction* action) { m_pCurAction = action; }
    const gcEvent* GetEvent() const { return m_pEvent; }
    const gcEventParams* GetParams() const { return m_pParams; }
    gcEventStackData* GetStackData() const { return m_pStackData; }

    // The innermost frame; null when no event runs.
    static gcStack* s_pCurStackItem;
    // The object last returned by a return-object action; cleared whenever
    // a frame is pushed.
    static cBase* s_pLastRetObject;
    // The number of current frames.
    static int GetDepth() { return s_nDepth; }

private:
    gcStack* m_pPrevious = nullptr;
    const gcAction* m_pCurAction = nullptr;
    const gcEvent* m_pEvent;
    const gcEventParams* m_pParams;
    gcEventStackData* m_pStackData;
    bool m_bPushed = false;

    static int s_nDepth;
};

// Every reference an action resolves asks for these: inline.
inline const gcEventParams* gcEvent::GetCurParams()
{
    return gcStack::s_pCurStackItem ? gcStack::s_pCurStackItem->GetParams() : nullptr;
}

inline gcEventStackData* gcEvent::GetCurStackData()
{
    return gcStack::s_pCurStackItem ? gcStack::s_pCurStackItem->GetStackData() : nullptr;
}

// The state of one running loop (while, for-each and find actions), in the
// frame that is current when it is made: it saves the iterator object and
// puts it back when it is destroyed, clearing break and continue (a return
// goes on up). Each element runs the body once through Pass.
class gcEvent::gcLoop
{
public:
    gcLoop();
    ~gcLoop();
    gcLoop(const gcLoop&) = delete;
    gcLoop& operator=(const gcLoop&) = delete;

    // One pass with element (null for loops without elements): makes it the
    // iterator object, clears continue, runs body and records its value.
    // True when the loop goes on: no stop flag, or continue. False after a
    // return or break, and without a frame.
    bool Pass(cBase* element, const gcExpressionList& body);
    // The value of the last body run (0.0 before the first).
    float GetResult() const { return m_fResult; }

private:
    gcEventStackData* m_pStackData;
    cBase* m_pSavedIterator = nullptr;
    float m_fResult = 0.0f;
};
