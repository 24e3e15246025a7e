/*
 * Builds a set of stack data and parameters from the running event and sends it through the state
 * info that is handling a message. Arguments and builder output go into local copies, not into the
 * running frame's own structures.
 */
#include "game/action/gcDoStateParentHandler.h"

#include "game/action/gcDoFunction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcStateInfo.h"

C_REFLECTED_TYPE(gcDoStateParentHandler, "State Next Handler", 0x2B6, &gcDoStateParentHandler::New, nullptr,
                 nullptr, 0x80)

constinit const gcNodeMember gcDoStateParentHandler::s_members[] = {
    gcNodeField<&gcDoStateParentHandler::m_nMode>(2),
    gcNodeField<&gcDoStateParentHandler::m_arguments>(0, 31, true),
    gcNodeField<&gcDoStateParentHandler::m_params>(),
};
constinit const gcNodeDescription gcDoStateParentHandler::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoStateParentHandler, gcAction)

float gcDoStateParentHandler::Evaluate() const
{
    gcStateInfo* handling = gcStateInfo::s_pCurProcessingStateInfo;
    if (!handling)
        return 0.0f;
    const gcEventStackData* runningData = gcEvent::GetCurStackData();
    gcEventStackData data = runningData ? *runningData : gcEventStackData();
    // Must precede the builder, which is given this data and so sees the evaluated arguments.
    gcDoFunction::EvaluateArguments(m_arguments, data);
    const gcEventParams* runningParams = gcEvent::GetCurParams();
    gcEventParams params = runningParams ? *runningParams : gcEventParams();
    // Declared outside the if, so text the builder puts here outlives its call and lasts through
    // the send.
    char16_t text[gcDoFunction::kTextCapacity];
    if (const gcDesiredEventParams* builder = m_params.Get())
        builder->Get(&params, &data, text, gcDoFunction::kTextCapacity);
    // A version-1 block stores no mode; the initial 0 then selects the next handler.
    return handling->SendToNextHandler(m_nMode == 1, params, data);
}
