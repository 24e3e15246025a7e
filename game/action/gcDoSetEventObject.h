#pragma once
// Fills one object slot (0-4) of the running event frame with the object a
// reference resolves to; an empty reference, or one that finds nothing,
// clears the slot. A slot outside 0-4, or no running frame, writes nothing.
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredObject.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoSetEventObject : public gcAction
{
    C_REFLECTED_CLASS(gcDoSetEventObject, gcAction)
    GC_NODE_FRAME(gcDoSetEventObject)
public:
    explicit gcDoSetEventObject(cBase* owner = nullptr) : gcAction(owner), m_object(this) {}

    // Answers 1.0.
    float Evaluate() const override;

    // Writes object into slot of the running frame's stack data; false (and
    // nothing written) without a frame or with a slot outside 0-4. The
    // other object-slot actions store through it too.
    static bool StoreEventObject(int32_t slot, cBase* object);

    void SetSlot(int32_t slot) { m_nSlot = slot; }
    int32_t GetSlot() const { return m_nSlot; }
    // Takes the reference (null: none), owned by this action.
    void SetObject(gcDesiredObject* object) { gcNodeFrame::Take(m_object, object, this); }
    gcDesiredObject* GetObject() const { return m_object.Get(); }

private:
    int32_t m_nSlot = 0;
    cBasePtrT<gcDesiredObject> m_object;
};
