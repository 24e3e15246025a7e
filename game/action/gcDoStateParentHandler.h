#pragma once
// Passes the message that a state machine is handling on to the next handler
// of the state chain, on a copy of the running frame's stack data that takes
// the arguments (and, with a parameter builder, a copy of its parameters
// filled by the builder). Mode 1 sends it straight to the parent state, any
// other mode to the next handler.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoStateParentHandler : public gcAction
{
    C_REFLECTED_CLASS(gcDoStateParentHandler, gcAction)
    GC_NODE_FRAME(gcDoStateParentHandler)
public:
    explicit gcDoStateParentHandler(cBase* owner = nullptr) : gcAction(owner), m_arguments(this), m_params(this) {}

    // The next handler's value; 0.0 outside the handling of a message.
    float Evaluate() const override;

    int32_t GetMode() const { return m_nMode; }
    void SetMode(int32_t mode) { m_nMode = mode; }
    cBaseArrayT<gcExpression>& GetArguments() { return m_arguments; }
    // Takes the builder (null: none), owned by this action.
    void SetParams(gcDesiredEventParams* params) { gcNodeFrame::Take(m_params, params, this); }

private:
    // Stored from version 2 on.
    int32_t m_nMode = 0;
    cBaseArrayT<gcExpression> m_arguments;
    cBasePtrT<gcDesiredEventParams> m_params;
};
