/*
 * Turns a received message into a run of an event. Process picks either the handler's own event or
 * the body of a script function, and both go through the same Apply call. The other methods load,
 * copy and walk the message, kind, function and event together.
 */
#include "game/script/gcMessageHandler.h"

#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcMessageHandler, "Message Handler", 0x116, &gcMessageHandler::New, nullptr, nullptr, 0)

float gcMessageHandler::Process(const gcEventParams& params, const gcEventStackData& stackData) const
{
    // One live gcEventDisable lowers the count from 1 to 0 and a nested one to -1, so the test is
    // for exactly 1, not for non-zero.
    if (gcEvent::s_nEnableEvents != 1)
        return 0.0f;
    const gcEvent* event = nullptr;
    if (m_kind == kRunEvent)
    {
        event = m_event.Get();
    }
    else if (m_kind == kCallFunction)
    {
        if (const gcFunction* function = m_function.Get())
            event = &function->GetBody();
    }
    if (!event)
        return 0.0f;
    // A return flag set by the reaction stays in this copy and cannot stop the sender's lists.
    gcEventStackData copy(stackData);
    return event->Apply(params, copy);
}

bool gcMessageHandler::Read(cFile& file, cMemPool*)
{
    return gcReadBlockOf(file, 2, [&](cReadBlock& block) {
        // The order is the file's order, and the first failure ends the chain, leaving later
        // members unread.
        return block.Read(m_message) && block.Read(m_kind) && block.Read(m_function) && m_event.Read(block);
    });
}

void gcMessageHandler::GetName(char* out) const
{
    m_message.GetName(out, false, true);
}

void gcMessageHandler::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcMessageHandler::Type()))
        return;
    const gcMessageHandler* handler = static_cast<const gcMessageHandler*>(source);
    m_message = handler->m_message;
    m_kind = handler->m_kind;
    m_function = handler->m_function;
    m_event = handler->m_event;
}

void gcMessageHandler::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                       unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_message.Get(), mark, this, callback, user, pass);
    // Function and event are both visited whatever the kind, so the one not in use is reported
    // too.
    cObject::VisitReference(m_function.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_event.Get(), mark, this, callback, user, pass);
}
