/*
 * Runs a call expression for its returned object, not its float, and stores that object through
 * gcDoSetEventObject.
 */
#include "game/action/gcDoSetEventObjectFromReturn.h"

#include "game/action/gcDoSetEventObject.h"
#include "game/script/gcEvent.h"

C_REFLECTED_TYPE(gcDoSetEventObjectFromReturn, "Set Event Object From Return", 0x1EC1BF12,
                 &gcDoSetEventObjectFromReturn::New, nullptr, nullptr, 2)

constinit const gcNodeMember gcDoSetEventObjectFromReturn::s_members[] = {
    gcNodeField<&gcDoSetEventObjectFromReturn::m_nSlot>(),
    gcNodeField<&gcDoSetEventObjectFromReturn::m_call>(),
};
constinit const gcNodeDescription gcDoSetEventObjectFromReturn::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoSetEventObjectFromReturn, gcAction)

float gcDoSetEventObjectFromReturn::Evaluate() const
{
    cBase* object = nullptr;
    if (const gcExpression* call = m_call.Get())
    {
        call->Evaluate();
        // Read straight after the call, because the static is shared and any later call replaces
        // it.
        object = gcEvent::gcStack::s_pLastRetObject;
    }
    // Runs with or without a call, so a missing one clears the slot.
    gcDoSetEventObject::StoreEventObject(m_nSlot, object);
    return 1.0f;
}
