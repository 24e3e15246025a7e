/*
 * Tracks which state of a machine an owner is in, and delivers messages to that state. A message
 * goes to the instance handlers first, then to the current state, its bases and its parents until
 * one handles it. State changes requested meanwhile wait in m_pending; the outermost delivery
 * applies them at its end by sending exit messages up to the common parent and enter messages down
 * to the target. Reset chooses the initial state, but the first message sent enters it. Two
 * counters guard the nesting: m_depth finds the outermost delivery, and m_nBusy holds back
 * deletion of the owner while code still runs on the record.
 */
#include "game/script/gcStateInfo.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcStateMachine.h"

#include <optional>

// These four describe the delivery in progress. Send saves them on entry and restores them on
// exit, so nested deliveries, even on other records, leave the outer one intact; SendToNextHandler
// reads them to continue from the right place.
gcStateInfo* gcStateInfo::s_pCurProcessingStateInfo = nullptr;
gcState* gcStateInfo::s_pCurProcessingState = nullptr;
bool gcStateInfo::s_bCurProcessingInstanceHandlers = false;
cEnumerationValue gcStateInfo::s_hCurMessage;

namespace
{

cEnumerationValue SystemMessage(gcStateMessages::gcSystemMessage message)
{
    return gcGameGlobals::GetSystemMessage(message);
}

bool IsEnterOrExit(const cEnumerationValue& message)
{
    return gcGameGlobals::Get() && (message == SystemMessage(gcStateMessages::kStateEnter) ||
                                    message == SystemMessage(gcStateMessages::kStateExit));
}

bool IsValidMessage(const cEnumerationValue& message)
{
    const cEnumeration* enumeration = message.Get();
    // Sub-handle 0 counts as no message, even when the enumeration resolves.
    return enumeration && static_cast<uint32_t>(message.GetSubHandle()) != 0 &&
           enumeration->IsValid(message.GetSubHandle(), 0);
}

void WritePair(cOutStream& stream, const gcStatePair& pair, const gcStatePair& defaultState)
{
    // The default state costs only the flag; any other pair is followed by its machine handle and
    // a 32-bit sub-handle.
    const bool isDefault = pair == defaultState;
    stream.Write(isDefault);
    if (isDefault)
        return;
    pair.GetOwnerHandle().Write(stream);
    stream.Write(static_cast<unsigned>(static_cast<uint32_t>(pair.GetSubHandle())), 32, true);
}

void WriteTimer(cOutStream& stream, cTimeValue timer)
{
    const bool none = static_cast<int>(timer) == -1;
    stream.Write(none);
    if (!none)
        timer.Write(stream);
}

cTimeValue ReadTimer(cInStream& stream)
{
    bool none = true;
    stream.Read(none);
    cTimeValue timer = -1;
    if (!none)
        timer.Read(stream);
    return timer;
}

} // namespace

void gcStateInfo::gcStateStackInfo::Set(const gcEventParams& params, const gcEventStackData& stackData)
{
    // Both pointers are taken before m_params is changed, so params may even be this record's own
    // m_params.
    const mOCS* transform = params.m_pTransform;
    const char16_t* text = params.m_pText;
    for (int i = 0; i < gcEventParams::kNumObjects; ++i)
        m_params.m_pObjects[i] = params.m_pObjects[i];
    m_stackData = stackData;
    m_params.m_pTransform = nullptr;
    if (transform)
    {
        // The transform is copied as well, and the stored pointer leads to that copy, so it stays
        // valid after the caller's transform is gone.
        m_transform = *transform;
        m_params.m_pTransform = &m_transform;
    }
    // The text often lives in the frame of the action that asked for the
    // change, which is gone when the change applies: keep a copy.
    m_params.m_pText = nullptr;
    if (text)
    {
        int n = 0;
        // One place is kept for the terminator: a text of exactly kTextCapacity characters loses
        // its last one.
        for (; n < gcEventParams::kTextCapacity - 1 && text[n] != 0; ++n)
            m_text[n] = text[n];
        m_text[n] = 0;
        m_params.m_pText = m_text;
    }
}

gcStateInfo::gcStateInfo(const gcStateInfo& other) : m_pOwner(other.m_pOwner), m_callback(other.m_callback)
{
    *this = other;
}

gcStateInfo& gcStateInfo::operator=(const gcStateInfo& other)
{
    // The delivery depth, the deferred change and a pending deletion belong
    // to the deliveries running on a record; they are never copied.
    m_pMachine = other.m_pMachine;
    m_flags = other.m_flags;
    m_current = other.m_current;
    m_pending = other.m_pending;
    m_timer = other.m_timer;
    m_pendingTimer = other.m_pendingTimer;
    m_pOwner = other.m_pOwner;
    m_callback = other.m_callback;
    return *this;
}

void gcStateInfo::DeleteOwner()
{
    if (!m_pOwner)
        return;
    // Deliveries further up the call stack still use this record, so the deletion is only noted
    // here and EndBusy carries it out.
    if (m_nBusy > 0)
    {
        m_bDeleteOwner = true;
        return;
    }
    delete m_pOwner;
}

void gcStateInfo::EndBusy()
{
    if (--m_nBusy > 0 || !m_bDeleteOwner)
        return;
    // The owner is taken into a local and the flag cleared before the delete, because the record
    // may not be touched afterwards. For the same reason callers make EndBusy their last use of
    // any member.
    cBase* owner = m_pOwner;
    m_bDeleteOwner = false;
    delete owner;
}

void gcStateInfo::Reset(const cHandleT<gcStateMachine>& machine, const gcStatePair& initial)
{
    // The depth and the deferred change belong to a delivery that may be
    // running on this record; the outermost one clears them.
    m_pMachine = machine.Get();
    // Clearing the flags also clears kFlagCreated, so the next Send announces the creation again.
    m_flags = 0;
    m_timer = -1;
    m_pendingTimer = -1;
    m_current.Empty();
    // A valid initial state wins over the machine's default state; with neither, nothing is
    // pending.
    if (initial.IsValid(0))
        m_pending = initial;
    else if (m_pMachine)
        m_pending = m_pMachine->GetDefaultState();
    else
        m_pending.Empty();
    if (m_pMachine && m_pMachine->GetVirtualTable().GetSize() > 0 && m_pending != gcStatePair())
        m_pending = m_pMachine->GetVirtualState(m_pending);
    else
        m_pending.Empty();
    NotifyStateChanged();
}

void gcStateInfo::Create(const cBaseArrayT<gcMessageHandler>* handlers, const gcEventParams& params)
{
    if ((m_flags & kFlagCreated) != 0 || gcEvent::s_nEnableEvents != 1)
        return;
    // The flag is set before sending, so a handler that sends another message from within does not
    // start the creation a second time. While events are disabled it stays unset, and a later Send
    // can still do this.
    m_flags |= kFlagCreated;
    // Only the first object is passed on; the message that happened to trigger the creation keeps
    // its other parameters to itself.
    const gcEventParams created(params.m_pObjects[0]);
    const gcEventStackData zero;
    Send(nullptr, SystemMessage(gcStateMessages::kStateCreated), handlers, created, zero);
}

float gcStateInfo::Send(const cEnumerationValue& message, const cBaseArrayT<gcMessageHandler>* handlers,
                        const gcEventParams& params, const gcEventStackData& stackData)
{
    if (gcEvent::s_nEnableEvents != 1 || !IsValidMessage(message))
        return 0.0f;
    // Held across both deliveries, so an owner deletion asked for during Create cannot happen
    // before the message itself has been sent.
    ++m_nBusy;
    // After a Reset, this delivery ends by applying the pending initial state, so m_current is
    // usually set by the time the next line reads it.
    Create(handlers, params);
    gcState* state = m_current.GetSubObject(0);
    // A machine without a current state gets nothing delivered, not even to instance handlers.
    // Without a machine the instance handlers still have their turn.
    const float result = state || !m_pMachine ? Send(state, message, handlers, params, stackData) : 0.0f;
    EndBusy();
    return result;
}

float gcStateInfo::Send(gcState* state, const cEnumerationValue& message, const cBaseArrayT<gcMessageHandler>* handlers,
                        const gcEventParams& params, const gcEventStackData& stackData)
{
    ++m_nBusy;
    const cEnumerationValue savedMessage = s_hCurMessage;
    // message may be a reference to s_hCurMessage itself, as SendToNextHandler passes it. It still
    // reads correctly after the handlers, because nested deliveries put the old value back.
    s_hCurMessage = message;
    const bool enterExit = IsEnterOrExit(message);

    // The outermost delivery keeps the deferred change on its stack.
    std::optional<gcStateStackInfo> record;
    if (m_depth == 0 || !m_pStackInfo)
    {
        record.emplace();
        // A change that was pending before this delivery, such as the one from Reset, has no
        // parameters of its own; its exit and enter messages get at least this object.
        record->m_params.m_pObjects[0] = params.m_pObjects[0];
        m_pStackInfo = &*record;
    }

    gcStateInfo* const savedInfo = s_pCurProcessingStateInfo;
    gcState* const savedState = s_pCurProcessingState;
    const bool savedInstanceHandlers = s_bCurProcessingInstanceHandlers;
    s_pCurProcessingStateInfo = this;
    s_pCurProcessingState = state;
    s_bCurProcessingInstanceHandlers = true;
    ++m_depth;

    bool handled = false;
    float result = 0.0f;
    // Enter and exit belong to the states alone, so they skip the instance handlers.
    if (handlers && !enterExit)
    {
        for (int i = 0; i < handlers->GetSize(); ++i)
        {
            const gcMessageHandler* handler = (*handlers)[i];
            if (handler && handler->GetMessage() == message)
            {
                // The first handler with this message takes it, and the states do not see it
                // unless that handler passes it on.
                result = handler->Process(params, stackData);
                handled = true;
                break;
            }
        }
    }
    s_bCurProcessingInstanceHandlers = false;

    // Base links first, then parents; parent links come from data and may
    // loop, so the climb ends after as many parents as the table has
    // entries.
    int parents = 0;
    int bases = 0;
    while (!handled && state)
    {
        s_pCurProcessingState = state;
        result = state->ProcessMessage(message, this, params, stackData, &handled);
        if (handled)
            break;
        // With A derived from B, and P the parent of B, a message tries A, B and then P: the
        // parent is looked up from the last base reached. Enter and exit follow base links only,
        // since HandleStateExit and HandleStateEnter address each parent level themselves.
        if (state->IsDerived() || enterExit)
        {
            if (++bases > gcStateMachine::kMaxBaseDepth)
                break;
            state = state->GetBaseState().GetSubObject(0);
        }
        else
        {
            if (!m_pMachine || ++parents > m_pMachine->GetClimbLimit())
                break;
            // The limit on base links applies to each parent level separately.
            bases = 0;
            state = m_pMachine->GetParentState(state->GetHandlePair()).GetSubObject(0);
        }
    }

    if (!gcGameGlobals::Get() || message == SystemMessage(gcStateMessages::kStateUpdate))
    {
        // An update that nobody handled switches off further updates from HandleUpdate until the
        // flag is cleared, for example by a state change.
        if (handled)
            m_flags &= ~kFlagUpdateSuppressed;
        else
            m_flags |= kFlagUpdateSuppressed;
        NotifyStateChanged();
    }

    // Changes are applied only here, after the handlers have finished. The depth is still 1, so
    // the exit and enter messages run at depth 2 or more and leave any new request to the loop in
    // HandleChangeState.
    if (m_depth == 1)
    {
        if (m_pending != gcStatePair())
            HandleChangeState();
        // The record lives in this call's frame, so the pointer must not outlast it.
        m_pStackInfo = nullptr;
    }

    s_hCurMessage = savedMessage;
    s_pCurProcessingStateInfo = savedInfo;
    s_pCurProcessingState = savedState;
    s_bCurProcessingInstanceHandlers = savedInstanceHandlers;
    // This has to precede EndBusy, which may delete the owner.
    --m_depth;
    EndBusy();
    return result;
}

float gcStateInfo::SendToNextHandler(bool toParent, const gcEventParams& params, const gcEventStackData& stackData)
{
    gcState* state = s_pCurProcessingState;
    if (!state)
        return 0.0f;
    gcState* next = nullptr;
    // An instance handler passes the message on to the state itself. From a state, it goes to the
    // base, or to the parent when toParent is set or there is no base; enter and exit go to the
    // base in either case.
    if (s_bCurProcessingInstanceHandlers)
        next = state;
    else if (IsEnterOrExit(s_hCurMessage) || (!toParent && state->IsDerived()))
        next = state->GetBaseState().GetSubObject(0);
    else if (m_pMachine)
        next = m_pMachine->GetParentState(state->GetHandlePair()).GetSubObject(0);
    if (!next)
        return 0.0f;
    // No instance handlers are given, or the one passing the message on could receive it again.
    return Send(next, s_hCurMessage, nullptr, params, stackData);
}

void gcStateInfo::ChangeState(const gcStatePair& pair, const gcEventParams& params, const gcEventStackData& stackData,
                              cTimeValue timer)
{
    if (!m_pMachine)
        return;
    const gcStatePair target = m_pMachine->GetVirtualState(pair);
    // A pair that resolves to no state is ignored, and an earlier request stays pending.
    if (target == gcStatePair())
        return;
    // Asking for the current state withdraws an earlier request: in state A, a request for B
    // followed by one for A leaves A without any exit or enter message.
    if (target == m_current)
    {
        m_pending.Empty();
        m_pendingTimer = -1;
        return;
    }
    m_pending = target;
    // A timer of 0 would never fire yet keep the owner updating.
    m_pendingTimer = static_cast<int>(timer) == 0 ? cTimeValue(1) : timer;
    // Outside a delivery there is nowhere to keep the parameters; the change then waits in
    // m_pending for the next delivery and uses that one's first object.
    if (m_pStackInfo)
        m_pStackInfo->Set(params, stackData);
}

void gcStateInfo::SetStateTimer(cTimeValue ticks)
{
    // HandleUpdate counts down only timers above 0, so 0 becomes 1 and fires at the next update
    // that advances time; -1 passes through and disarms the timer.
    m_timer = static_cast<int>(ticks) == 0 ? cTimeValue(1) : ticks;
    NotifyStateChanged();
}

void gcStateInfo::HandleChangeState()
{
    for (int changes = 0; m_pending != gcStatePair(); ++changes)
    {
        if (changes == kMaxChangesPerDelivery)
        {
            // Enter handlers that keep changing state end here.
            m_pending.Empty();
            m_pendingTimer = -1;
            break;
        }
        const gcStatePair target = m_pending;
        // Emptied before any message goes out, so that whatever is pending afterwards is a new
        // request, which the loop takes up next.
        m_pending.Empty();
        gcStatePair common;
        // Without a current state there is nothing to exit, and common stays empty, so all levels
        // down to the target are entered.
        if (m_current != gcStatePair())
            common = HandleStateExit(m_current, target);
        // Set before the enter messages, so an enter handler can replace it with SetStateTimer.
        m_timer = m_pendingTimer;
        m_pendingTimer = -1;
        m_flags &= ~kFlagUpdateSuppressed;
        NotifyStateChanged();
        HandleStateEnter(target, common);
    }
}

gcStatePair gcStateInfo::Parent(const gcStatePair& pair) const
{
    return m_pMachine ? m_pMachine->GetParentState(pair) : gcStatePair();
}

gcStatePair gcStateInfo::FindCommonParent(const gcStatePair& a, const gcStatePair& b) const
{
    const int limit = m_pMachine ? m_pMachine->GetClimbLimit() : 0;
    gcStatePair x = a;
    // Each state from a upwards is compared with b and all its parents, so the first match is the
    // innermost one. With A under G under R, and B under R, A and G match nothing and R is
    // returned. If a is itself a parent of b, a is returned. The limit ends the climb when parent
    // links loop.
    for (int i = 0; i <= limit && x.IsValid(0); ++i, x = Parent(x))
    {
        gcStatePair y = b;
        for (int j = 0; j <= limit && y.IsValid(0); ++j, y = Parent(y))
            if (x == y)
                return y;
    }
    return gcStatePair();
}

void gcStateInfo::SendStep(const gcStatePair& pair, const cEnumerationValue& message)
{
    gcState* state = pair.GetSubObject(0);
    if (!state)
        return;
    // Each step gets its own copies: a handler may refill the record.
    gcStateStackInfo step;
    if (m_pStackInfo)
        m_pStackInfo->CopyTo(step);
    Send(state, message, nullptr, step.m_params, step.m_stackData);
}

gcStatePair gcStateInfo::HandleStateExit(const gcStatePair& from, const gcStatePair& to)
{
    const gcStatePair common = FindCommonParent(from, to);
    const cEnumerationValue exit = SystemMessage(gcStateMessages::kStateExit);
    const int limit = m_pMachine ? m_pMachine->GetClimbLimit() : 0;
    gcStatePair x = from;
    // Going from A (under G under R) to B (under R) sends exit to A, then to G, and stops below R.
    // m_current moves to G once A has been left and stays there until the first enter. When the
    // target lies below the current state, nothing is exited.
    for (int i = 0; i <= limit && x.IsValid(0) && x != common; ++i)
    {
        const gcStatePair next = Parent(x);
        SendStep(x, exit);
        if (next == common)
            break;
        m_current = next;
        x = next;
    }
    return common;
}

void gcStateInfo::HandleStateEnter(const gcStatePair& target, const gcStatePair& common)
{
    // The target is a parent that was never left, so it becomes current without an enter message.
    if (target == common)
    {
        m_current = target;
        return;
    }
    // The path from just below common down to target, entered outermost
    // first; it is walked again for each level, so nothing is stored.
    const int limit = m_pMachine ? m_pMachine->GetClimbLimit() : 0;
    int length = 0;
    // For D under C under R with common R, length becomes 2: level 1 goes one parent up and enters
    // C, then level 0 enters D.
    for (gcStatePair s = target; length <= limit && s.IsValid(0) && s != common; s = Parent(s))
        ++length;
    const cEnumerationValue enter = SystemMessage(gcStateMessages::kStateEnter);
    for (int level = length - 1; level >= 0; --level)
    {
        gcStatePair s = target;
        for (int i = 0; i < level; ++i)
            s = Parent(s);
        if (!s.IsValid(0))
            continue;
        // Set before the message, so the handler already finds its own level as the current state.
        // A change it requests waits until the remaining levels have been entered.
        m_current = s;
        SendStep(s, enter);
    }
}

float gcStateInfo::HandleUpdate(cTimeValue step, const gcEventParams& params, const gcEventStackData& stackData)
{
    ++m_nBusy;
    if (static_cast<int>(m_timer) > 0)
    {
        // The message goes out once, when the count reaches 0 or passes it: a timer of 5 with
        // steps of 3 goes to 2, then to -1 and fires. It comes before the update, so a state
        // change it causes is complete when the update is sent.
        m_timer -= step;
        if (static_cast<int>(m_timer) <= 0)
            Send(SystemMessage(gcStateMessages::kStateTimer), nullptr, params, stackData);
    }
    float result = 0.0f;
    if ((m_flags & kFlagUpdateSuppressed) == 0)
        result = Send(SystemMessage(gcStateMessages::kStateUpdate), nullptr, params, stackData);
    EndBusy();
    return result;
}

void gcStateInfo::Write(cOutStream& stream) const
{
    // Nothing is written without a machine, and Read likewise takes nothing, so both ends must
    // agree on having one or the stream shifts.
    if (!m_pMachine)
        return;
    const gcStatePair& defaultState = m_pMachine->GetDefaultState();
    WritePair(stream, m_current, defaultState);
    WritePair(stream, m_pending, defaultState);
    WriteTimer(stream, m_timer);
    WriteTimer(stream, m_pendingTimer);
}

void gcStateInfo::Read(cInStream& stream)
{
    if (!m_pMachine)
        return;
    auto readPair = [&]() {
        bool isDefault = true;
        stream.Read(isDefault);
        gcStatePair pair = m_pMachine->GetDefaultState();
        if (!isDefault)
        {
            cHandleT<gcStateMachine> machine;
            machine.Read(stream);
            unsigned subHandle = 0;
            stream.Read(subHandle, 32, true);
            pair = gcStatePair(nullptr, cSubHandleT<gcState>(subHandle));
            pair.GetOwnerHandle() = machine;
        }
        // The stored pair is mapped through the machine again, as in ChangeState, so the record
        // holds the pair the machine uses for that state.
        return m_pMachine->GetVirtualState(pair);
    };
    // Same order as in Write. The state is put in place directly, without exit or enter messages.
    m_current = readPair();
    m_pending = readPair();
    m_timer = ReadTimer(stream);
    m_pendingTimer = ReadTimer(stream);
    // The flag is not in the stream, so the restored state gets an update and shows anew whether
    // it handles one.
    m_flags &= ~kFlagUpdateSuppressed;
    NotifyStateChanged();
}
