/*
 * Resolves an object reference and stores the result in the running event frame through
 * StoreEventObject, which holds the frame and slot checks for its callers.
 */
#include "game/action/gcDoSetEventObject.h"

#include "game/script/gcEvent.h"

C_REFLECTED_TYPE(gcDoSetEventObject, "Set Event Object", 0xF6, &gcDoSetEventObject::New, nullptr, nullptr, 2)

constinit const gcNodeMember gcDoSetEventObject::s_members[] = {
    gcNodeField<&gcDoSetEventObject::m_nSlot>(),
    gcNodeField<&gcDoSetEventObject::m_object>(),
};
constinit const gcNodeDescription gcDoSetEventObject::s_frame = gcNodeDescribe(gcNodeVersions(4, 4), s_members);
GC_NODE_FRAME_DEFINE(gcDoSetEventObject, gcAction)

bool gcDoSetEventObject::StoreEventObject(int32_t slot, cBase* object)
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    if (!data || slot < 0 || slot >= gcEventStackData::kNumObjects)
        return false;
    // Null is stored like any other pointer, which is how a slot gets cleared.
    data->m_pObjects[slot] = object;
    return true;
}

float gcDoSetEventObject::Evaluate() const
{
    const gcDesiredObject* reference = m_object.Get();
    // The result is ignored, so the action answers 1.0 even when no slot was written.
    StoreEventObject(m_nSlot, reference ? reference->GetObject(false) : nullptr);
    return 1.0f;
}
