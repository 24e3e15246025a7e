/*
 * Picks one reference from a list by a computed index and stores its object through
 * gcDoSetEventObject.
 */
#include "game/action/gcDoSetEventObjectArray.h"

#include "core/cSaturate.h"
#include "game/action/gcDoSetEventObject.h"

C_REFLECTED_TYPE(gcDoSetEventObjectArray, "Set Event Object Array", 0x1FD, &gcDoSetEventObjectArray::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember gcDoSetEventObjectArray::s_members[] = {
    gcNodeField<&gcDoSetEventObjectArray::m_nSlot>(),
    gcNodeField<&gcDoSetEventObjectArray::m_objects>(),
    gcNodeField<&gcDoSetEventObjectArray::m_index>(),
};
constinit const gcNodeDescription gcDoSetEventObjectArray::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoSetEventObjectArray, gcAction)

float gcDoSetEventObjectArray::Evaluate() const
{
    // Truncation pulls small negatives into the list: -0.4 picks element 0, and 2.7 picks element
    // 2.
    const int32_t i = cFloatToInt(m_index.Evaluate());
    // Leaves before the store, so a bad index keeps the slot's old object, whereas a null element
    // clears it.
    if (i < 0 || i >= m_objects.GetSize())
        return 0.0f;
    const gcDesiredObject* reference = m_objects[i];
    gcDoSetEventObject::StoreEventObject(m_nSlot, reference ? reference->GetObject(false) : nullptr);
    return 1.0f;
}
