#pragma once
// Asks the state machine that is handling a message to change to a state:
// the change is carried out when the outermost delivery returns, with a
// state timer of the given seconds (none when the timer is empty), the
// arguments in fresh stack data and the running frame's parameters (or a
// copy filled by the parameter builder, which keeps the running text).
// A copy of an action that names the machine holding it names the machine
// holding the copy.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "core/cSubHandleT.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcState.h"

#include <cstdint>

class gcDoChangeState : public gcAction
{
    C_REFLECTED_CLASS(gcDoChangeState, gcAction)
    GC_NODE_FRAME(gcDoChangeState)
public:
    explicit gcDoChangeState(cBase* owner = nullptr)
        : gcAction(owner), m_timer(this), m_arguments(this), m_params(this)
    {
    }

    // 1.0 once the change is asked for (also for a target that names no
    // state); 0.0 outside the handling of a message.
    float Evaluate() const override;

    // The timer in ticks: -1 when empty, else seconds times the ticks per
    // second in single precision, truncated toward zero (saturating).
    int32_t GetTimerTicks() const;

    void SetTarget(const gcStatePair& target)
    {
        m_machine = target.GetOwnerHandle();
        m_state = target.GetSubHandle();
    }
    gcStatePair GetTarget() const;
    gcDesiredValue& GetTimer() { return m_timer; }
    cBaseArrayT<gcExpression>& GetArguments() { return m_arguments; }
    // Takes the builder (null: none), owned by this action.
    void SetParams(gcDesiredEventParams* params) { gcNodeFrame::Take(m_params, params, this); }

private:
    static void Copied(cBase& node, const cBase& source);

    cHandleT<gcStateMachine> m_machine;
    cSubHandleT<gcState> m_state;
    gcDesiredValue m_timer;
    cBaseArrayT<gcExpression> m_arguments;
    cBasePtrT<gcDesiredEventParams> m_params;
    // A byte that version-4 blocks end with; not used.
    uint8_t m_oldByte = 0;
};
