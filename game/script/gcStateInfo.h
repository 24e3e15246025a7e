#pragma once
// The per-object runtime of a state machine, embedded by value in entities,
// entity controllers and user-interface instances. A message goes first to
// the object's instance handlers, then along the state chain: the current
// state, its base states and its parents. A change of state that a handler
// requests is applied, with exit and enter messages, when the outermost
// delivery on the record returns. The record also runs the state timer and
// the update message, and streams its state for saves and the network.
//
// Everything here belongs to the main thread. The statics describe the
// delivery in progress; each delivery saves and restores them, so deliveries
// nest.
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcMessageHandler.h"
#include "game/script/gcState.h"
#include "math/mOCS.h"

#include <cstdint>

class cInStream;
class cOutStream;

class gcStateInfo
{
public:
    using tCallback = void (*)(cBase* owner);
    // Flag bits.
    static constexpr uint8_t kFlagCreated = 0x1;
    static constexpr uint8_t kFlagUpdateSuppressed = 0x2;
    // The most state changes one outermost delivery applies; enter handlers
    // that keep changing state end there.
    static constexpr int kMaxChangesPerDelivery = 64;

    // The deferred change of the outermost delivery: copies of the params
    // (with room for their transform and text) and of the stack data that a
    // requested change is applied with.
    class gcStateStackInfo
    {
    public:
        gcStateStackInfo() : m_params(), m_stackData() {}
        gcStateStackInfo(const gcStateStackInfo&) = delete;
        gcStateStackInfo& operator=(const gcStateStackInfo&) = delete;

        // Copies params and stackData; the transform and the text are copied
        // into the record's own room (the text cut to 127 characters).
        void Set(const gcEventParams& params, const gcEventStackData& stackData);
        // Copies the record into another one.
        void CopyTo(gcStateStackInfo& out) const { out.Set(m_params, m_stackData); }

        gcEventParams m_params;
        gcEventStackData m_stackData;
        mOCS m_transform;
        char16_t m_text[gcEventParams::kTextCapacity] = {};
    };

    gcStateInfo(cBase* owner = nullptr, tCallback callback = nullptr) : m_pOwner(owner), m_callback(callback) {}
    // A copy takes the machine, the states, the timers, the flags, the owner
    // and the callback; it starts idle. Assignment leaves the delivery that
    // may be running on the target its own bookkeeping.
    gcStateInfo(const gcStateInfo& other);
    gcStateInfo& operator=(const gcStateInfo& other);

    // Starts machine on the object: no current state, the initial pair (or
    // the machine's default state when it names no state), mapped to its
    // override, pending. Nothing is entered until the first delivery ends.
    // During a delivery on this record the depth and the deferred change
    // stay, and the outermost delivery enters the new initial state.
    void Reset(const cHandleT<gcStateMachine>& machine, const gcStatePair& initial);
    // Delivers the created message to the instance handlers, once per Reset.
    void Create(const cBaseArrayT<gcMessageHandler>* handlers, const gcEventParams& params);
    // The entry point for every message: 0.0 when events are off or the
    // message is not valid. The first one delivers the created message
    // first. Answers the result of the handler that took the message.
    float Send(const cEnumerationValue& message, const cBaseArrayT<gcMessageHandler>* handlers,
               const gcEventParams& params, const gcEventStackData& stackData);
    // Delivery along the chain from state (instance handlers first, when
    // given, except for enter and exit messages).
    float Send(gcState* state, const cEnumerationValue& message, const cBaseArrayT<gcMessageHandler>* handlers,
               const gcEventParams& params, const gcEventStackData& stackData);
    // Passes the message in delivery to the next state of the chain: the
    // base state (for enter and exit messages, or without toParent), else
    // the parent.
    float SendToNextHandler(bool toParent, const gcEventParams& params, const gcEventStackData& stackData);
    // Requests a change to the override of pair; a timer of 0 arms 1 tick,
    // -1 none. A request for the current state cancels a pending one.
    void ChangeState(const gcStatePair& pair, const gcEventParams& params, const gcEventStackData& stackData,
                     cTimeValue timer);
    // The state timer, then the update message (skipped while the last one
    // found no handler).
    float HandleUpdate(cTimeValue step, const gcEventParams& params, const gcEventStackData& stackData);
    // Deletes the owner, the object that holds this record: at once when
    // nothing runs on the record, else when the outermost Send or
    // HandleUpdate on it returns, after its last use of the record. Owners
    // that can be deleted while their messages run (by a handler of their
    // own, or of an object their handlers message) delete themselves through
    // here. Nothing without an owner.
    void DeleteOwner();
    // Whether a Send or HandleUpdate on this record is running.
    bool IsBusy() const { return m_nBusy > 0; }
    // Counts as one more Send on the record for as long as it lives, for an
    // owner's own work that runs scripts outside a Send (they may ask for
    // the owner's deletion). Its end may delete the owner: nothing may
    // touch the owner or the record after it.
    class gcHold
    {
    public:
        explicit gcHold(gcStateInfo& record) : m_record(record) { ++m_record.m_nBusy; }
        ~gcHold() { m_record.EndBusy(); }
        gcHold(const gcHold&) = delete;
        gcHold& operator=(const gcHold&) = delete;

    private:
        gcStateInfo& m_record;
    };

    // Whether the owner must call HandleUpdate.
    bool NeedsUpdate() const
    {
        return m_pMachine && ((m_flags & kFlagUpdateSuppressed) == 0 || static_cast<int>(m_timer) >= 0);
    }
    void NotifyStateChanged()
    {
        if (m_callback)
            m_callback(m_pOwner);
    }

    // Four parts, each a bit for "the default state" or "-1" and, when
    // clear, the value: the current state, the pending state (handle key and
    // compact 32-bit sub-handle), the state timer and the pending timer.
    // Nothing without a machine.
    void Write(cOutStream& stream) const;
    // Reads what Write wrote (nothing without a machine); states resolve
    // through this machine's table (another machine's read as none). The
    // current state is restored without exit or enter messages.
    void Read(cInStream& stream);

    gcStateMachine* GetMachine() const { return m_pMachine; }
    uint8_t GetFlags() const { return m_flags; }
    int GetDepth() const { return m_depth; }
    const gcStatePair& GetCurrentState() const { return m_current; }
    const gcStatePair& GetPendingState() const { return m_pending; }
    cTimeValue GetStateTimer() const { return m_timer; }
    cTimeValue GetPendingTimer() const { return m_pendingTimer; }
    // Sets the state timer (0 arms 1 tick) and tells the owner.
    void SetStateTimer(cTimeValue ticks);

    // The delivery in progress: its record, the state asked, whether the
    // instance handlers are asked, the message.
    static gcStateInfo* s_pCurProcessingStateInfo;
    static gcState* s_pCurProcessingState;
    static bool s_bCurProcessingInstanceHandlers;
    static cEnumerationValue s_hCurMessage;

private:
    void HandleChangeState();
    gcStatePair HandleStateExit(const gcStatePair& from, const gcStatePair& to);
    void HandleStateEnter(const gcStatePair& target, const gcStatePair& common);
    gcStatePair FindCommonParent(const gcStatePair& a, const gcStatePair& b) const;
    // Delivers a system message to state alone (no instance handlers) with
    // fresh copies of the deferred change.
    void SendStep(const gcStatePair& state, const cEnumerationValue& message);
    gcStatePair Parent(const gcStatePair& pair) const;
    // Ends one Send or HandleUpdate: the last one to end carries out a
    // deferred DeleteOwner. Nothing may touch the record after it.
    void EndBusy();

    gcStateMachine* m_pMachine = nullptr;
    uint8_t m_flags = 0;
    // Wider than a byte: deliveries nest as deeply as event frames do.
    int m_depth = 0;
    gcStatePair m_current;
    gcStatePair m_pending;
    cTimeValue m_timer = -1;
    cTimeValue m_pendingTimer = -1;
    gcStateStackInfo* m_pStackInfo = nullptr;
    cBase* m_pOwner;
    tCallback m_callback;
    // Sends and updates running on the record, and whether the owner is to
    // be deleted when the last of them returns.
    int m_nBusy = 0;
    bool m_bDeleteOwner = false;
};
