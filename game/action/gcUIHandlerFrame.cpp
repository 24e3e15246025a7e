/*
 * Evaluates an action's arguments into stack data in order, then lets the optional builder change
 * the start parameters with those arguments already in place; the static functions derive start
 * parameters from the running event and cope without one.
 */
#include "game/action/gcUIHandlerFrame.h"

#include "game/ref/gcDesiredEventParams.h"
#include "game/script/gcEvent.h"
#include "game/script/gcExpression.h"

#include <algorithm>
#include <iterator>

gcUIHandlerFrame::gcUIHandlerFrame(const cBaseArrayT<gcExpression>& arguments, const gcDesiredEventParams* builder,
                                   const gcEventParams& start)
    : params(start)
{
    for (int i = 0; i < arguments.GetSize(); ++i)
    {
        const gcExpression* argument = arguments[i];
        // A null list element counts as 0 but still takes up its index, so the arguments after it
        // keep their slots.
        const float value = argument ? argument->Evaluate() : 0.0f;
        if (i < gcEventStackData::kNumArguments)
            data.m_fArguments[i] = value;
    }
    if (builder)
    {
        std::fill(std::begin(text), std::end(text), u'\0');
        builder->Get(&params, &data, text, kTextCapacity);
    }
}

gcEventParams gcUIHandlerFrame::RunningSelf()
{
    const gcEventParams* running = gcEvent::GetCurParams();
    return running ? gcEventParams(running->m_pObjects[0], nullptr, running->m_pTransform) : gcEventParams();
}

gcEventParams gcUIHandlerFrame::WithSelf(cBase* self)
{
    const gcEventParams* running = gcEvent::GetCurParams();
    return gcEventParams(self, nullptr, running ? running->m_pTransform : nullptr);
}

gcEventParams gcUIHandlerFrame::Running()
{
    const gcEventParams* running = gcEvent::GetCurParams();
    return running ? *running : gcEventParams();
}
