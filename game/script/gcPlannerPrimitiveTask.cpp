/*
 * Stores a task the entity performs itself and answers the two questions planning asks of it: what
 * it costs and whether it can be done. Both answers come from script through gcPlanner, unless the
 * cost is fixed. The operator and completion check are just loaded, copied and visited here;
 * nothing in this code runs them.
 */
#include "game/script/gcPlannerPrimitiveTask.h"

#include "core/cReadBlock.h"
#include "game/script/gcPlanner.h"

C_REFLECTED_TYPE(gcPlannerPrimitiveTask, "Primitive Task", 0x2CD, &gcPlannerPrimitiveTask::New, nullptr, nullptr, 0)

gcPlannerPrimitiveTask::gcPlannerPrimitiveTask(cBase* owner)
    : gcPlannerTask(owner), m_costEvent(this, "Cost Event"), m_precondition(this, "Precondition"),
      m_operator(this, "Operator"), m_completionCheck(this, "Completion Check")
{
}

bool gcPlannerPrimitiveTask::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2, true);
    const uint32_t version = block.GetVersion();
    // The chain follows the stored order and stops at the first part that fails. A version 1 block
    // ends before the reported flag, which then keeps its value, false in a new task.
    const bool ok = (version == 1 || version == 2) && ReadTaskPart(file, pool) && block.Read(m_bFixedCost) &&
                    block.Read(m_fFixedCost) && m_costEvent.Read(file, pool) && m_precondition.Read(file, pool) &&
                    m_operator.Read(file, pool) && block.Read(m_bWaitForCompletion) &&
                    m_completionCheck.Read(file, pool) && block.Read(m_checkInterval) &&
                    (version == 1 || block.Read(m_bReported));
    if (!ok)
        block.Skip();
    return ok;
}

void gcPlannerPrimitiveTask::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcPlannerPrimitiveTask::Type()))
        return;
    const gcPlannerPrimitiveTask* other = static_cast<const gcPlannerPrimitiveTask*>(source);
    cObject::AssignCopy(source);
    m_bFixedCost = other->m_bFixedCost;
    m_fFixedCost = other->m_fFixedCost;
    m_costEvent = other->m_costEvent;
    m_precondition = other->m_precondition;
    m_operator = other->m_operator;
    m_bWaitForCompletion = other->m_bWaitForCompletion;
    m_bReported = other->m_bReported;
    m_completionCheck = other->m_completionCheck;
    m_checkInterval = other->m_checkInterval;
}

void gcPlannerPrimitiveTask::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                             unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // The list holds pointers so that the task's own events are visited, not copies of them.
    for (gcEvent* event : {&m_costEvent, &m_precondition, &m_operator, &m_completionCheck})
        event->VisitReferences(mark, this, callback, user, pass);
}

float gcPlannerPrimitiveTask::GetCost(gcEntity* entity) const
{
    // A new task has the flag set and costs 10.0 without running script. The cost event gets 0.0
    // as its argument, not the sub-task's parameter, and its result of -1.0 means no plan.
    return m_bFixedCost ? m_fFixedCost : gcPlanner::ApplyEvent(m_costEvent, entity, 0.0f);
}

bool gcPlannerPrimitiveTask::CheckPrecondition(gcEntity* entity, float parameter) const
{
    return gcPlanner::CheckCondition(m_precondition, entity, parameter);
}
