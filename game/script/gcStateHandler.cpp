/*
 * Reads, copies and runs the reaction of a state to one message. Process is the entry point: it
 * evaluates the optional delay, then requests a state change, arms the timer of the record, or
 * runs an event, as the stored kind directs. Events run on a copy of the caller's stack data, and
 * a state change is only handed to the record, which applies it later. The read methods nest: each
 * derived class opens its own block and lets the base read its part inside it.
 */
#include "game/script/gcStateHandler.h"

#include "game/script/gcReadBlockOf.h"
#include "game/script/gcStateInfo.h"
#include "game/script/gcStateMachine.h"

C_REFLECTED_TYPE(gcStateHandlerBase, "State HandlerBase", 0xD9, &gcStateHandlerBase::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcStateHandler, "State Handler", 0xD1, &gcStateHandler::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcStateDefaultHandler, "State Default Handler", 0xDA, &gcStateDefaultHandler::New, nullptr, nullptr,
                 0)

namespace
{

// Runs an event as Apply does, on a copy of the caller's stack data.
float RunOnCopy(const gcEvent& event, const gcEventParams& params, const gcEventStackData& stackData)
{
    // Apply takes stack data it may change, so whatever the actions leave there ends with this
    // copy and does not reach the caller.
    gcEventStackData copy(stackData);
    return event.Apply(params, copy);
}

void VisitPairs(const cArray<gcStatePair>& pairs, unsigned mark, cBase* from, cVisitCallback callback, void* user,
                unsigned pass)
{
    for (int i = 0; i < pairs.GetSize(); ++i)
        cObject::VisitReference(pairs[i].Get(), mark, from, callback, user, pass);
}

} // namespace

gcStateHandlerBase::gcStateHandlerBase(cBase* owner) : cBase(owner), m_actions(this), m_delay(this) {}

bool gcStateHandlerBase::Read(cFile& file, cMemPool*)
{
    return gcReadBlockOf(file, 5, [&](cReadBlock& block) {
        // The chain stops at the first field that fails, and its order is the stored order.
        if (!block.Read(m_message) || !block.Read(m_kind) || !block.Read(m_function) || !m_actions.Read(block) ||
            !block.Read(m_target))
            return false;
        // The delay sits in a block of its own, whatever its version.
        cReadBlock nested(file, 0, false);
        if (!nested.IsValid())
            return false;
        return m_delay.Read(nested);
    });
}

void gcStateHandlerBase::GetName(char* out) const
{
    m_message.GetName(out, false, true);
}

void gcStateHandlerBase::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                         unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_message.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_function.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_actions.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_target.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_delay.Get(), mark, this, callback, user, pass);
}

void gcStateHandlerBase::AssignCopy(const cBase* source)
{
    // A null source or one of another type leaves this handler as it was.
    if (source && source->IsA(gcStateHandlerBase::Type()))
        *this = *static_cast<const gcStateHandlerBase*>(source);
}

gcStateHandlerBase& gcStateHandlerBase::operator=(const gcStateHandlerBase& source)
{
    if (&source == this)
        return *this;
    m_message = source.m_message;
    m_kind = source.m_kind;
    m_function = source.m_function;
    m_target = source.m_target;
    m_actions = source.m_actions;
    m_delay = source.m_delay;
    // These calls work on the handles just copied, so they have to come after the assignments
    // above. Without them a copied handler would keep calling functions and targeting states of
    // the source's machine.
    gcStateMachine::CopyPairMachine(m_function.GetOwnerHandle(), &source, this);
    gcStateMachine::CopyPairMachine(m_target.GetOwnerHandle(), &source, this);
    return *this;
}

int gcStateHandlerBase::EvaluateDelay(const gcEventParams& params, const gcEventStackData& stackData) const
{
    // The delay is evaluated in the caller's frame data, as its own actions
    // would be; only the stop flags change.
    gcEventStackData& data = const_cast<gcEventStackData&>(stackData);
    data.m_flags &= ~gcEventStackData::kStopFlags;
    const gcEvent::gcStack* current = gcEvent::gcStack::s_pCurStackItem;
    gcEvent::gcStack frame(current ? current->GetEvent() : nullptr, params, data);
    // A frame that could not be pushed gives -1, the same value as having no delay.
    if (!frame.IsPushed())
        return -1;
    return cTimeValue::FromSeconds(m_delay->Evaluate());
}

float gcStateHandlerBase::Process(gcStateInfo* info, const gcEventParams& params,
                                  const gcEventStackData& stackData) const
{
    const bool hasDelay = m_delay.Get() != nullptr;
    // The delay is evaluated before the kind is looked at, so even a kind that does nothing
    // evaluates it and clears the caller's stop flags.
    const int delay = hasDelay ? EvaluateDelay(params, stackData) : -1;
    switch (m_kind)
    {
    case kChangeState:
    case kChangeStateToo:
        // A delay of -1 travels along as "no timer". The answer is 0.0 because no handler of the
        // new state has run yet.
        if (info)
            info->ChangeState(m_target, params, stackData, delay);
        return 0.0f;
    case kCallFunction:
    case kRunActions:
    case kSetTimer:
        break;
    default:
        return 0.0f;
    }
    // Arming comes before the function or the actions, so an action that sets the state timer
    // itself has the last word.
    if (hasDelay && info)
        info->SetStateTimer(delay);
    if (m_kind == kCallFunction)
    {
        const gcStateMachine* machine = m_function.Get();
        // The function is looked up by sub-handle on each call; when the machine or the function
        // cannot be found, nothing runs and the answer is 0.0.
        const gcStateFunction* function = machine ? machine->GetSubObject(m_function.GetSubHandle(), 0) : nullptr;
        return function ? RunOnCopy(function->GetEvent(), params, stackData) : 0.0f;
    }
    if (m_kind == kRunActions)
    {
        const gcEvent* actions = m_actions.Get();
        return actions ? RunOnCopy(*actions, params, stackData) : 0.0f;
    }
    return 0.0f;
}

bool gcStateHandler::Read(cFile& file, cMemPool* pool)
{
    // The outer block has its own version, 1, apart from version 5 of the base's block inside it.
    return gcReadBlockOf(file, 1, [&](cReadBlock&) { return gcStateHandlerBase::Read(file, pool); });
}

void gcStateHandler::AssignCopy(const cBase* source)
{
    // A default handler is a sibling class and not a gcStateHandler, so it is refused here
    // although the base method would accept it.
    if (source && source->IsA(gcStateHandler::Type()))
        gcStateHandlerBase::AssignCopy(source);
}

bool gcStateDefaultHandler::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 2, [&](cReadBlock& block) {
        // The handler part must be read first, since both lists follow it in the block.
        return gcStateHandlerBase::Read(file, pool) && block.Read(m_exclusiveTo) && block.Read(m_exceptIn);
    });
}

void gcStateDefaultHandler::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcStateDefaultHandler::Type()))
        return;
    // The cast relies on the type check above, which also leaves this handler unchanged for any
    // other source.
    const gcStateDefaultHandler* handler = static_cast<const gcStateDefaultHandler*>(source);
    gcStateHandlerBase::AssignCopy(source);
    m_exclusiveTo = handler->m_exclusiveTo;
    m_exceptIn = handler->m_exceptIn;
}

void gcStateDefaultHandler::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                            unsigned pass)
{
    gcStateHandlerBase::VisitReferences(mark, from, callback, user, pass);
    VisitPairs(m_exclusiveTo, mark, this, callback, user, pass);
    VisitPairs(m_exceptIn, mark, this, callback, user, pass);
}
