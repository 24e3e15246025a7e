#pragma once
// Fills one object slot of the running event frame from a list of
// references, picking the one at a computed index (truncated toward zero,
// saturating; NaN and values beyond the integers fall outside the list).
// A null element clears the slot.
#include "core/cBaseArray.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoSetEventObjectArray : public gcAction
{
    C_REFLECTED_CLASS(gcDoSetEventObjectArray, gcAction)
    GC_NODE_FRAME(gcDoSetEventObjectArray)
public:
    explicit gcDoSetEventObjectArray(cBase* owner = nullptr) : gcAction(owner), m_objects(this), m_index(this) {}

    // 1.0 when the index named a reference (the slot is written when it is
    // 0-4 and a frame runs), 0.0 when it fell outside the references.
    float Evaluate() const override;

    void SetSlot(int32_t slot) { m_nSlot = slot; }
    int32_t GetSlot() const { return m_nSlot; }
    cBaseArrayT<gcDesiredObject>& GetObjects() { return m_objects; }
    gcDesiredValue& GetIndex() { return m_index; }

private:
    int32_t m_nSlot = 0;
    cBaseArrayT<gcDesiredObject> m_objects;
    gcDesiredValue m_index;
};
