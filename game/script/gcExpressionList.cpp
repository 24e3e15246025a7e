#include "game/script/gcExpressionList.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "game/script/gcEvent.h"

bool gcExpressionList::Read(cReadBlock& enclosing)
{
    cReadBlock block(enclosing.GetFile(), 0, false);
    const bool ok = block.IsValid() && m_actions.Read(block);
    // Drop what could not be read (nulls), keeping the order of the rest:
    // the actions move up in place, then the table is cut once.
    const int count = m_actions.GetSize();
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        gcAction* action = m_actions[i];
        if (!action)
            continue;
        m_actions.Store(i, nullptr);
        m_actions.Store(kept++, action);
    }
    m_actions.SetSize(kept);
    if (!ok)
        block.Skip();
    return ok;
}

int gcExpressionList::Insert(int index, gcAction* action)
{
    if (!action || index < 0 || !m_actions.InsertAt(index, action))
        return -1;
    action->SetOwner(m_actions.GetOwner());
    return index;
}

uint32_t gcExpressionList::s_nActionsEvaluated = 0;

void gcExpressionList::Run() const
{
    gcEvent::gcStack* frame = gcEvent::gcStack::s_pCurStackItem;
    const gcEventStackData* data = frame->GetStackData();
    // The count is read afresh: an action may change the list it runs in.
    for (int i = 0; i < m_actions.GetSize(); ++i)
    {
        const gcAction* action = m_actions[i];
        frame->SetCurAction(action);
        // A slot whose copy could not be made is empty.
        if (!action || action->IsCommentedOut())
            continue;
        ++s_nActionsEvaluated;
        action->Evaluate();
        if (data->IsStopped())
            break;
    }
}

float gcExpressionList::Evaluate() const
{
    gcEvent::gcStack* frame = gcEvent::gcStack::s_pCurStackItem;
    if (!frame)
        return 0.0f;
    const gcAction* current = frame->GetCurAction();
    Run();
    frame->SetCurAction(current);
    return frame->GetStackData()->m_fResult;
}

void gcExpressionList::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                        unsigned pass) const
{
    for (int i = 0; i < m_actions.GetSize(); ++i)
        cObject::VisitReference(m_actions[i], mark, from, callback, user, pass);
}
