/*
 * Hands an object back through a static shared by all events, while the return flag goes into the
 * current frame.
 */
#include "game/action/gcDoReturnObject.h"

#include "game/script/gcEvent.h"

C_REFLECTED_TYPE(gcDoReturnObject, "Return Object", 0xDE878D16, &gcDoReturnObject::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoReturnObject::s_members[] = {
    gcNodeField<&gcDoReturnObject::m_object>(),
};
constinit const gcNodeDescription gcDoReturnObject::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoReturnObject, gcAction)

float gcDoReturnObject::Evaluate() const
{
    const gcDesiredObject* object = m_object.Get();
    // Written even when there is no object, so the caller cannot pick up one left by an earlier
    // return.
    gcEvent::gcStack::s_pLastRetObject = object ? object->GetObject(false) : nullptr;
    if (gcEventStackData* data = gcEvent::GetCurStackData())
        data->m_flags |= gcEventStackData::kFlagReturn;
    return 1.0f;
}
