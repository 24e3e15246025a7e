#pragma once
// Returns an object to the caller of a function: the object the reference
// names (null when it is empty or names nothing) becomes the last returned
// object, and the running frame's return flag is set. The frame's result is
// left as it is.
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredObject.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoReturnObject : public gcAction
{
    C_REFLECTED_CLASS(gcDoReturnObject, gcAction)
    GC_NODE_FRAME(gcDoReturnObject)
public:
    explicit gcDoReturnObject(cBase* owner = nullptr) : gcAction(owner), m_object(this) {}

    // Answers 1.0.
    float Evaluate() const override;

    // Takes the reference (null: none), owned by this action.
    void SetObject(gcDesiredObject* object) { gcNodeFrame::Take(m_object, object, this); }

private:
    cBasePtrT<gcDesiredObject> m_object;
};
