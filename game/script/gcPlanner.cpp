#include "game/script/gcPlanner.h"

#include "core/cRandom.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/script/gcEvent.h"
#include "game/script/gcPlannerCompoundTask.h"
#include "game/script/gcPlannerMethod.h"
#include "game/script/gcPlannerTask.h"

namespace
{

const gcPlannerTask* ResolveTask(const cHandle& handle)
{
    cObject* found = handle.Get();
    return found && found->IsA(gcPlannerTask::Type()) ? static_cast<const gcPlannerTask*>(found) : nullptr;
}

const gcPlannerCompoundTask* AsCompound(const gcPlannerTask* task)
{
    return task && task->IsA(gcPlannerCompoundTask::Type()) ? static_cast<const gcPlannerCompoundTask*>(task)
                                                             : nullptr;
}

// The method the last planning of the task chose; null when the index names
// none.
const gcPlannerMethod* ChosenMethod(const gcPlannerCompoundTask* task)
{
    const int chosen = task->GetChosenMethod();
    return chosen >= 0 && chosen < task->GetNumMethods() ? task->GetMethod(chosen) : nullptr;
}

} // namespace

float gcPlanner::ApplyEvent(const gcEvent& event, gcEntity* entity, float argument0)
{
    if (event.IsEmpty())
        return 0.0f;
    const gcEntityPlanningState* state = entity ? entity->GetPlanningState() : nullptr;
    const gcEventParams params(entity, state ? state->GetCurGoalObject() : nullptr);
    const gcEventStackData data(argument0);
    return event.Apply(params, data);
}

bool gcPlanner::CheckCondition(const gcEvent& event, gcEntity* entity, float argument0)
{
    return event.IsEmpty() || ApplyEvent(event, entity, argument0) != 0.0f;
}

void gcPlanner::MakePlan(gcEntity* entity)
{
    gcEntityPlanningState* state = entity ? entity->GetPlanningState() : nullptr;
    if (!state || state->m_nGoalCount <= 0)
        return;
    state->m_nPlanCount = 0;
    state->m_nDepth = 0;
    // The events run while planning may change the goal list: the count is
    // read again for every goal.
    for (int goal = 0; goal < state->m_nGoalCount && goal < gcEntityPlanningState::kMaxGoals; ++goal)
    {
        const cHandle handle = state->m_goals[goal].task;
        const gcPlannerTask* task = ResolveTask(handle);
        if (!task)
            continue;
        const gcPlannerCompoundTask* compound = AsCompound(task);
        if (!compound)
            return;
        entity->SetCurGoalTask(static_cast<int8_t>(goal));
        tPath path;
        if (CalcPlanForCompound(entity, compound, path) == kNoPlan)
            continue;
        int room = gcEntityPlanningState::kMaxPlanMethods;
        if (CountPlanRecords(handle, room) > room)
            continue;
        RecordPlan(entity, handle, room);
        entity->AdvanceGoalTaskState();
        entity->ExecuteCurSubTask();
        return;
    }
}

float gcPlanner::CalcPlanForTask(gcEntity* entity, cHandleT<gcPlannerTask> task, float parameter)
{
    tPath path;
    return CalcPlanForTask(entity, task, parameter, path);
}

float gcPlanner::CalcPlanForMethod(gcEntity* entity, const gcPlannerMethod* method)
{
    if (!method)
        return kNoPlan;
    tPath path;
    return CalcPlanForMethod(entity, method, path);
}

float gcPlanner::CalcPlanForTask(gcEntity* entity, const cHandle& handle, float parameter, tPath& path)
{
    const gcPlannerTask* task = ResolveTask(handle);
    if (!task)
        return kNoPlan;
    if (const gcPlannerCompoundTask* compound = AsCompound(task))
        return CalcPlanForCompound(entity, compound, path);
    if (!task->CheckPrecondition(entity, parameter))
        return kNoPlan;
    return task->GetCost(entity);
}

float gcPlanner::CalcPlanForCompound(gcEntity* entity, const gcPlannerCompoundTask* task, tPath& path)
{
    if (path.depth >= kMaxLevels)
        return kNoPlan;
    for (int level = 0; level < path.depth; ++level)
        if (path.tasks[level] == task)
            return kNoPlan;
    const int count = task->GetNumMethods() < kMaxMethods ? task->GetNumMethods() : kMaxMethods;
    if (count == 0)
        return kNoPlan;

    path.tasks[path.depth++] = task;
    float best = kNoPlan;
    int8_t ties[kMaxMethods];
    int numTies = 0;
    for (int m = 0; m < count; ++m)
    {
        const gcPlannerMethod* method = task->GetMethod(m);
        if (!method)
        {
            --path.depth;
            return kNoPlan;
        }
        const float cost = CalcPlanForMethod(entity, method, path);
        if (cost == kNoPlan)
            continue;
        if (task->IsFirstValid())
        {
            --path.depth;
            task->SetChosenMethod(static_cast<int8_t>(m));
            return cost;
        }
        if (numTies == 0 || cost < best)
        {
            best = cost;
            ties[0] = static_cast<int8_t>(m);
            numTies = 1;
        }
        else if (cost == best)
        {
            ties[numTies++] = static_cast<int8_t>(m);
        }
    }
    --path.depth;
    if (numTies == 1)
        task->SetChosenMethod(ties[0]);
    else if (numTies > 1)
        task->SetChosenMethod(ties[cRand() % static_cast<unsigned>(numTies)]);
    return best;
}

float gcPlanner::CalcPlanForMethod(gcEntity* entity, const gcPlannerMethod* method, tPath& path)
{
    if (!method->CheckPrecondition(entity))
        return kNoPlan;
    const int count = method->GetNumSubTasks();
    if (count == 0)
        return kNoPlan;
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float cost = CalcPlanForTask(entity, method->GetSubTask(i), method->GetParameter(i), path);
        if (cost == kNoPlan)
            return kNoPlan;
        total += cost;
    }
    return total;
}

void gcPlanner::AssignPlanToEntity(gcEntity* entity, cHandleT<gcPlannerTask> task)
{
    const gcEntityPlanningState* state = entity ? entity->GetPlanningState() : nullptr;
    if (!state)
        return;
    const int used = state->m_nPlanCount < 0 ? 0 : state->m_nPlanCount;
    int room = used < gcEntityPlanningState::kMaxPlanMethods ? gcEntityPlanningState::kMaxPlanMethods - used : 0;
    if (CountPlanRecords(task, room) > room)
        return;
    RecordPlan(entity, task, room);
}

int gcPlanner::CountPlanRecords(const cHandle& handle, int limit)
{
    // Counted level by level, so a tree deeper than the goal-task state
    // counts as too large too.
    struct Walk
    {
        static int Count(const cHandle& at, int limit, int level)
        {
            const gcPlannerCompoundTask* task = AsCompound(ResolveTask(at));
            if (!task)
                return 0;
            if (level > kMaxLevels)
                return limit + 1;
            int count = 1;
            if (const gcPlannerMethod* method = ChosenMethod(task))
                for (int i = 0; i < method->GetNumSubTasks() && count <= limit; ++i)
                    count += Count(method->GetSubTask(i), limit - count, level + 1);
            return count;
        }
    };
    return Walk::Count(handle, limit, 1);
}

void gcPlanner::RecordPlan(gcEntity* entity, const cHandle& handle, int& remaining)
{
    const gcPlannerCompoundTask* task = AsCompound(ResolveTask(handle));
    if (!task || remaining <= 0)
        return;
    entity->AddPlanMethod(handle, task->GetChosenMethod());
    --remaining;
    if (const gcPlannerMethod* method = ChosenMethod(task))
        for (int i = 0; i < method->GetNumSubTasks(); ++i)
            RecordPlan(entity, method->GetSubTask(i), remaining);
}
