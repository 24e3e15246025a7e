/*
 * Evaluates the selector once, scans the case list with each case's Matches, and runs one case
 * body or the default list. The running event frame is shared state: the scan moves its current
 * action, reads its stop state and finally clears its break flag.
 */
#include "game/action/gcDoSwitch.h"

#include "game/action/gcDoSwitchCase.h"
#include "game/script/gcEvent.h"

C_REFLECTED_TYPE(gcDoSwitch, "Switch", 0xD6, &gcDoSwitch::New, nullptr, nullptr, 2)

constinit const gcNodeMember gcDoSwitch::s_members[] = {
    gcNodeField<&gcDoSwitch::m_selector>(),
    gcNodeField<&gcDoSwitch::m_cases>(),
    gcNodeField<&gcDoSwitch::m_default>(),
};
constinit const gcNodeDescription gcDoSwitch::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoSwitch, gcAction)

float gcDoSwitch::Evaluate() const
{
    const gcExpression* selector = m_selector.Get();
    const float x = selector ? selector->Evaluate() : 0.0f;
    // Tested after the selector has run, so the selector's side effects happen even without a
    // frame.
    gcEvent::gcStack* frame = gcEvent::gcStack::s_pCurStackItem;
    if (!frame)
        return 0.0f;
    gcEventStackData* data = frame->GetStackData();
    const gcAction* running = frame->GetCurAction();
    bool ended = false;
    for (int i = 0; i < m_cases.GetSize() && !ended; ++i)
    {
        const gcAction* entry = m_cases[i];
        frame->SetCurAction(entry);
        if (!entry || entry->IsCommentedOut() || !entry->IsA(gcDoSwitchCase::Type()))
            continue;
        const auto* match = static_cast<const gcDoSwitchCase*>(entry);
        if (match->Matches(x))
        {
            match->GetBody().Evaluate();
            ended = true;
        }
        else
        {
            // A value that stopped the run ends the scan too.
            ended = data->IsStopped();
        }
    }
    // A run stopped while matching also sets ended, so it skips the default list.
    if (!ended)
        m_default.Evaluate();
    frame->SetCurAction(running);
    // Clears the break bit alone, so an enclosing loop does not see this switch's break while
    // other flags stay set.
    data->m_flags &= ~gcEventStackData::kFlagBreak;
    return 0.0f;
}
