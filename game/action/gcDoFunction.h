#pragma once
// Calls a stored script function in a frame of its own and answers its
// result. The call's stack data starts all zero with the arguments in it;
// its parameters carry the running frame's self object and transform, then
// whatever the parameter builder fills in (objects, enumeration parameters
// and a text of at most kTextCapacity characters, kept in a buffer of the
// call). The callee's return, break and continue stay with the call; the
// object it returns is left in gcEvent::gcStack::s_pLastRetObject.
//
// Arguments 0 to 5 go to the argument floats, 6 to 14 to the further floats
// (the locals) in order; any after those are evaluated and dropped.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/script/gcAction.h"
#include "game/script/gcFunction.h"
#include "game/script/gcNodeFrame.h"

class gcDoFunction : public gcAction
{
    C_REFLECTED_CLASS(gcDoFunction, gcAction)
    GC_NODE_FRAME(gcDoFunction)
public:
    // Characters of the call's text buffer, terminator included.
    static constexpr int kTextCapacity = 256;

    explicit gcDoFunction(cBase* owner = nullptr) : gcAction(owner), m_arguments(this), m_params(this) {}

    // The function's result; 0.0 without running anything when the handle is
    // 0 or stale, and after evaluating the arguments and the builder when
    // the body is empty, events are off or the frame depth is used up.
    float Evaluate() const override;

    void SetFunction(const gcFunction* function) { m_function = cHandleT<gcFunction>(function); }
    cBaseArrayT<gcExpression>& GetArguments() { return m_arguments; }
    // Takes the builder (null: none), owned by this action.
    void SetParams(gcDesiredEventParams* params) { gcNodeFrame::Take(m_params, params, this); }

    // Evaluates the arguments in order into data (see above).
    static void EvaluateArguments(const cBaseArrayT<gcExpression>& arguments, gcEventStackData& data);
    // Runs body as a call: fresh stack data with the arguments, the running
    // frame's self object and transform, then the builder (null: none).
    static float Call(const gcEvent& body, const cBaseArrayT<gcExpression>& arguments,
                      const gcDesiredEventParams* builder);

private:
    cHandleT<gcFunction> m_function;
    cBaseArrayT<gcExpression> m_arguments;
    cBasePtrT<gcDesiredEventParams> m_params;
};
