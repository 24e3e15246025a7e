/*
 * Turns a scripted state change into a request on the gcStateInfo whose message is being handled.
 * Evaluate works out the timer, the arguments and the parameters in that order, then passes them
 * with the target in one ChangeState call. Copied is reached through the node description instead,
 * when an action is copied.
 */
#include "game/action/gcDoChangeState.h"

#include "core/cSaturate.h"
#include "core/cTimeValue.h"
#include "game/action/gcDoFunction.h"
#include "game/action/gcDoStateFunction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcStateInfo.h"

C_REFLECTED_TYPE(gcDoChangeState, "Change State", 0xC2, &gcDoChangeState::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoChangeState::s_members[] = {
    gcNodeField<&gcDoChangeState::m_machine>(),
    gcNodeField<&gcDoChangeState::m_state>(),
    gcNodeField<&gcDoChangeState::m_timer>(),
    gcNodeField<&gcDoChangeState::m_arguments>(0, 31, true),
    gcNodeField<&gcDoChangeState::m_params>(),
    gcNodeField<&gcDoChangeState::m_oldByte>(4, 4),
};
constinit const gcNodeDescription gcDoChangeState::s_frame =
    gcNodeDescribe(gcNodeVersions(4, 5), s_members, nullptr, nullptr, nullptr, &gcDoChangeState::Copied);
GC_NODE_FRAME_DEFINE(gcDoChangeState, gcAction)

void gcDoChangeState::Copied(cBase& node, const cBase& source)
{
    gcDoStateFunction::RepointMachine(static_cast<gcDoChangeState&>(node).m_machine, source, node);
}

gcStatePair gcDoChangeState::GetTarget() const
{
    gcStatePair target;
    target.GetOwnerHandle() = m_machine;
    target.SetSubHandle(m_state);
    return target;
}

int32_t gcDoChangeState::GetTimerTicks() const
{
    // An empty timer has to be told apart from one worth 0.0, which gives 0 ticks rather than -1.
    if (!m_timer.GetValue())
        return -1;
    const float seconds = m_timer.Evaluate();
    return cFloatToInt(seconds * static_cast<float>(cTimeValue::TICKS_PER_SECOND));
}

float gcDoChangeState::Evaluate() const
{
    gcStateInfo* handling = gcStateInfo::s_pCurProcessingStateInfo;
    // Tested before anything is evaluated, so outside a message neither the timer nor the
    // arguments are run.
    if (!handling)
        return 0.0f;
    const int32_t ticks = GetTimerTicks();
    gcEventStackData data;
    gcDoFunction::EvaluateArguments(m_arguments, data);
    const gcEventParams* running = gcEvent::GetCurParams();
    // The builder is given this copy rather than the running frame's parameters; with none running
    // it starts from default ones.
    gcEventParams params = running ? *running : gcEventParams();
    // The builder makes no text here: the copy keeps the running one.
    if (const gcDesiredEventParams* builder = m_params.Get())
        builder->Get(&params, &data, nullptr, 0);
    handling->ChangeState(GetTarget(), params, data, cTimeValue(ticks));
    return 1.0f;
}
