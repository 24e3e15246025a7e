#pragma once
// Fills one object slot of the running event frame with the object the
// called expression returned: the call is evaluated, then the last returned
// object taken (each call clears it when it starts, so a call that returns
// no object stores null). An empty call stores null without looking at the
// last returned object.
#include "core/cBasePtr.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoSetEventObjectFromReturn : public gcAction
{
    C_REFLECTED_CLASS(gcDoSetEventObjectFromReturn, gcAction)
    GC_NODE_FRAME(gcDoSetEventObjectFromReturn)
public:
    explicit gcDoSetEventObjectFromReturn(cBase* owner = nullptr) : gcAction(owner), m_call(this) {}

    // Answers 1.0.
    float Evaluate() const override;

    void SetSlot(int32_t slot) { m_nSlot = slot; }
    int32_t GetSlot() const { return m_nSlot; }
    // Takes the call (null: none), owned by this action.
    void SetCall(gcExpression* call) { gcNodeFrame::Take(m_call, call, this); }
    gcExpression* GetCall() const { return m_call.Get(); }

private:
    int32_t m_nSlot = 0;
    cBasePtrT<gcExpression> m_call;
};
