#pragma once
// Calls a function of a state machine, named by the machine and the
// function's sub-handle, as the function-call action calls a stored
// function. A copy of an action that names the machine holding it names the
// machine holding the copy.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "core/cSubHandleT.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcStateMachine.h"

class gcDoStateFunction : public gcAction
{
    C_REFLECTED_CLASS(gcDoStateFunction, gcAction)
    GC_NODE_FRAME(gcDoStateFunction)
public:
    explicit gcDoStateFunction(cBase* owner = nullptr) : gcAction(owner), m_arguments(this), m_params(this) {}

    // The function's result; 0.0 without running anything when the machine
    // does not resolve, the sub-handle is 0 or the machine's table holds no
    // function with that sub-handle.
    float Evaluate() const override;

    void SetFunction(const gcStateMachine* machine, uint32_t subHandle)
    {
        m_machine = cHandleT<gcStateMachine>(machine);
        m_function = cSubHandleT<gcStateFunction>(subHandle);
    }
    gcStateMachine* GetMachine() const { return m_machine.Get(); }
    const cHandleT<gcStateMachine>& GetMachineHandle() const { return m_machine; }
    cBaseArrayT<gcExpression>& GetArguments() { return m_arguments; }
    // Takes the builder (null: none), owned by this action.
    void SetParams(gcDesiredEventParams* params) { gcNodeFrame::Take(m_params, params, this); }

    // After a copy: a machine handle that named the machine holding source
    // names the one holding copy (when it has one); a stale handle becomes 0.
    static void RepointMachine(cHandleT<gcStateMachine>& handle, const cBase& source, const cBase& copy);

private:
    static void Copied(cBase& node, const cBase& source);

    cHandleT<gcStateMachine> m_machine;
    cSubHandleT<gcStateFunction> m_function;
    cBaseArrayT<gcExpression> m_arguments;
    cBasePtrT<gcDesiredEventParams> m_params;
};
