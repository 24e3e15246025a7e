/*
 * Turns a stored function handle into a call. Evaluate resolves the handle; the static Call then
 * fills new stack data, seeds the parameters from the running frame, lets the builder add to them
 * and applies the body. Arguments and builder run before Apply pushes the new frame, so they still
 * work in the caller's.
 */
#include "game/action/gcDoFunction.h"

#include "game/script/gcEvent.h"

C_REFLECTED_TYPE(gcDoFunction, "Function", 0x73, &gcDoFunction::New, nullptr, nullptr, 0x180)

constinit const gcNodeMember gcDoFunction::s_members[] = {
    gcNodeField<&gcDoFunction::m_function>(),
    gcNodeField<&gcDoFunction::m_arguments>(0, 31, true),
    gcNodeField<&gcDoFunction::m_params>(),
};
constinit const gcNodeDescription gcDoFunction::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoFunction, gcAction)

void gcDoFunction::EvaluateArguments(const cBaseArrayT<gcExpression>& arguments, gcEventStackData& data)
{
    constexpr int kSlots = gcEventStackData::kNumArguments + gcEventStackData::kNumLocals;
    for (int i = 0; i < arguments.GetSize(); ++i)
    {
        const gcExpression* argument = arguments[i];
        // A null argument gives 0.0 but still takes its slot, so later arguments keep their
        // positions. Argument 7, for example, lands in local 7 - 6 = 1.
        const float value = argument ? argument->Evaluate() : 0.0f;
        if (i < gcEventStackData::kNumArguments)
            data.m_fArguments[i] = value;
        else if (i < kSlots)
            data.m_fLocals[i - gcEventStackData::kNumArguments] = value;
    }
}

float gcDoFunction::Call(const gcEvent& body, const cBaseArrayT<gcExpression>& arguments,
                         const gcDesiredEventParams* builder)
{
    gcEventStackData data;
    EvaluateArguments(arguments, data);
    const gcEventParams* running = gcEvent::GetCurParams();
    // With no running frame, the self object and the transform both start as null.
    gcEventParams params(running ? running->m_pObjects[0] : nullptr, nullptr,
                         running ? running->m_pTransform : nullptr);
    // The buffer must stay in scope until Apply returns, since the parameters may refer to the
    // text in it.
    char16_t text[kTextCapacity];
    if (builder)
        builder->Get(&params, &data, text, kTextCapacity);
    // Apply pushes the frame (clearing the last returned object) and answers
    // 0.0 for an empty body, with events off or at the depth limit.
    return body.Apply(params, data);
}

float gcDoFunction::Evaluate() const
{
    const gcFunction* function = m_function.Get();
    if (!function)
        return 0.0f;
    return Call(function->GetBody(), m_arguments, m_params.Get());
}
