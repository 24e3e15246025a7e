// The entity's side of the task planner: the goal list and the execution of
// the current goal's task tree, in planner mode (following the methods the
// planner chose, re-planning on any failure) or reactive mode (the first
// method whose precondition holds, falling back method by method, level by
// level and goal by goal).
//
// The walk is iterative: a task that completes at once moves the state on
// and the loop runs the next one, so nothing recurses per task, and one call
// runs at most kMaxTasksPerCall tasks. One reactive descent tries at most
// gcPlanner::kMaxSearchSteps methods: the fall-backs from level to level
// would otherwise try every combination of the methods of twelve levels.
#include "core/cObject.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/script/gcPlanner.h"
#include "game/script/gcPlannerCompoundTask.h"
#include "game/script/gcPlannerMethod.h"
#include "game/script/gcPlannerPrimitiveTask.h"
#include "game/script/gcPlannerTask.h"

namespace
{
using State = gcEntityPlanningState;

const gcPlannerTask* Resolve(const cHandle& handle)
{
    return gcPlanner::ResolveTask(handle);
}

const gcPlannerCompoundTask* AsCompound(const gcPlannerTask* task)
{
    return gcPlanner::AsCompound(task);
}

const gcPlannerPrimitiveTask* AsPrimitive(const gcPlannerTask* task)
{
    return task && task->IsA(gcPlannerPrimitiveTask::Type()) ? static_cast<const gcPlannerPrimitiveTask*>(task)
                                                              : nullptr;
}

// The methods a signed 8-bit index can name.
int MethodCount(const gcPlannerCompoundTask* task)
{
    const int count = task->GetNumMethods();
    return count < gcPlanner::kMaxMethods ? count : gcPlanner::kMaxMethods;
}

// The method a level executes; null when its task or index names none.
const gcPlannerMethod* LevelMethod(const gcTaskLevel& level)
{
    const gcPlannerCompoundTask* task = AsCompound(Resolve(level.task));
    if (!task || level.method < 0 || level.method >= MethodCount(task))
        return nullptr;
    return task->GetMethod(level.method);
}

bool IsLastMethod(const gcTaskLevel& level)
{
    const gcPlannerCompoundTask* task = AsCompound(Resolve(level.task));
    return !task || level.method >= MethodCount(task) - 1;
}

// A method the descent can enter: it exists, has sub-tasks and its
// precondition holds. Each try takes one of a running descent's steps; once
// they are spent none is usable.
bool IsUsable(const gcPlannerMethod* method, gcEntity* entity, State& state)
{
    if (state.m_nSearchSteps == 0)
        return false;
    if (state.m_nSearchSteps > 0)
        --state.m_nSearchSteps;
    return method && method->GetNumSubTasks() > 0 && method->CheckPrecondition(entity);
}

gcTaskLevel* Top(State& state)
{
    return state.m_nDepth > 0 && state.m_nDepth <= State::kMaxTaskLevels ? &state.m_levels[state.m_nDepth - 1]
                                                                          : nullptr;
}

// The task at the top level's sub-task index and its parameter; null at
// depth 0 or when the index names no task that resolves.
const gcPlannerTask* TopSubTask(const State& state, float* parameter = nullptr)
{
    if (state.m_nDepth <= 0 || state.m_nDepth > State::kMaxTaskLevels)
        return nullptr;
    const gcTaskLevel& top = state.m_levels[state.m_nDepth - 1];
    const gcPlannerMethod* method = LevelMethod(top);
    if (!method || top.subTask < 0 || top.subTask >= method->GetNumSubTasks())
        return nullptr;
    if (parameter)
        *parameter = method->GetParameter(top.subTask);
    return Resolve(method->GetSubTask(top.subTask));
}

// The plan is thrown away and made again at the next update.
void DropPlan(State& state)
{
    state.m_nPlanCount = 0;
    state.m_nDepth = 0;
    state.m_replanTimer = -1;
}

void RemoveGoal(gcEntity* entity, State& state, int index)
{
    if (index < 0 || index >= state.m_nGoalCount)
        return;
    for (int i = index; i + 1 < state.m_nGoalCount; ++i)
        state.m_goals[i] = state.m_goals[i + 1];
    state.m_goals[state.m_nGoalCount - 1] = gcGoalTask();
    --state.m_nGoalCount;
    if (index < state.m_nCurGoal)
        --state.m_nCurGoal;
    entity->DirtyUpdateFlag(gcEntity::kUpdatePlanning);
}

// Every goal of the current one's tree failed: the next goal is tried. The
// index stops one past the last goal, which names none.
void NextGoal(State& state)
{
    if (state.m_nCurGoal < state.m_nGoalCount)
        ++state.m_nCurGoal;
}

// The descent loop: down to the first primitive task, a new method while
// the descent finds none. A descent that spends its steps finds nothing:
// every goal counts as tried, and nothing runs until execution restarts.
void Descend(gcEntity* entity)
{
    State* state = entity->GetPlanningState();
    if (!state)
        return;
    const int outer = state->m_nSearchSteps;
    state->m_nSearchSteps = gcPlanner::kMaxSearchSteps;
    while (!entity->MoveGoalTaskStateDownToFirstPTask())
    {
        if (state->m_nSearchSteps == 0)
        {
            state->m_nDepth = 0;
            state->m_nCurGoal = state->m_nGoalCount;
            break;
        }
        entity->MoveGoalTaskStateUpToNewMethod();
    }
    state->m_nSearchSteps = outer;
}
} // namespace

bool gcEntity::IsExecutingGoalTask() const
{
    return m_pPlanningState && m_pPlanningState->m_bExecuting;
}

void gcEntity::AddGoalTask(cHandleT<gcPlannerTask> task, cBase* object, int8_t priority, bool afterEqual)
{
    State* state = m_pPlanningState;
    if (!state || !Resolve(task) || state->m_nGoalCount < 0 || state->m_nGoalCount >= State::kMaxGoals)
        return;
    const int key = priority + (afterEqual ? 1 : 0);
    int index = 0;
    while (index < state->m_nGoalCount && state->m_goals[index].priority < key)
        ++index;
    if (index <= state->m_nCurGoal)
        ++state->m_nCurGoal;
    for (int i = state->m_nGoalCount; i > index; --i)
        state->m_goals[i] = state->m_goals[i - 1];
    gcGoalTask& goal = state->m_goals[index];
    goal.task = task;
    goal.object = object && object->IsA(cObject::Type()) ? cHandle(static_cast<const cObject*>(object)) : cHandle();
    goal.priority = priority;
    ++state->m_nGoalCount;
    DirtyUpdateFlag(kUpdatePlanning);
}

void gcEntity::ClearGoalTasks(int8_t priority)
{
    State* state = m_pPlanningState;
    if (!state)
        return;
    int i = 0;
    while (i < state->m_nGoalCount && state->m_goals[i].priority <= priority)
    {
        if (state->m_goals[i].priority == priority)
            RemoveGoal(this, *state, i);
        else
            ++i;
    }
}

void gcEntity::StartExecutingGoalTasks(bool plannerMode, cTimeValue replanInterval)
{
    State* state = m_pPlanningState;
    if (!state)
        return;
    state->m_bPlannerMode = plannerMode;
    state->m_replanInterval = replanInterval;
    state->m_replanTimer = replanInterval;
    state->m_bResumePending = false;
    if (plannerMode)
    {
        gcPlanner::MakePlan(this);
        return;
    }
    state->m_nPlanCount = 0;
    state->m_nDepth = 0;
    state->m_bExecuting = true;
    state->m_nCurGoal = 0;
    DirtyUpdateFlag(kUpdatePlanning);
    AdvanceGoalTaskState();
    ExecuteCurSubTask();
}

void gcEntity::AdvanceGoalTaskState()
{
    if (!m_pPlanningState)
        return;
    MoveGoalTaskStateUpToNextTask();
    Descend(this);
}

gcPlannerTask* gcEntity::GetCurrentSubTask() const
{
    if (!m_pPlanningState)
        return nullptr;
    return const_cast<gcPlannerPrimitiveTask*>(AsPrimitive(TopSubTask(*m_pPlanningState)));
}

void gcEntity::MoveGoalTaskStateUpToNextTask()
{
    State* state = m_pPlanningState;
    if (!state || state->m_nDepth <= 0)
        return;
    // A level is finished at the last sub-task of its method, unless the
    // method loops on (its exit condition does not hold).
    auto finished = [this](const gcTaskLevel& level) {
        const gcPlannerMethod* method = LevelMethod(level);
        if (!method)
            return true;
        if (level.subTask < method->GetNumSubTasks() - 1)
            return false;
        return !method->IsLooping() || method->CheckLoopExitCondition(this);
    };
    while (gcTaskLevel* top = Top(*state))
    {
        if (!finished(*top))
            break;
        if (--state->m_nDepth > 0)
            continue;
        // The goal's tree is done: the goal leaves the list and the index
        // now names the one that followed it.
        RemoveGoal(this, *state, state->m_nCurGoal);
        if (state->m_bPlannerMode)
            DropPlan(*state);
        else
            Descend(this);
        return;
    }
    gcTaskLevel* top = Top(*state);
    if (!top)
        return;
    const gcPlannerMethod* method = LevelMethod(*top);
    if (method && top->subTask >= method->GetNumSubTasks() - 1)
        top->subTask = 0;
    else
        ++top->subTask;
}

void gcEntity::MoveGoalTaskStateUpToNewMethod()
{
    State* state = m_pPlanningState;
    if (!state || state->m_nDepth <= 0)
        return;
    for (;;)
    {
        while (IsLastMethod(*Top(*state)))
        {
            if (--state->m_nDepth == 0)
            {
                NextGoal(*state);
                return;
            }
        }
        gcTaskLevel& level = *Top(*state);
        const gcPlannerCompoundTask* task = AsCompound(Resolve(level.task));
        ++level.method;
        level.subTask = -1;
        for (int i = level.method; i < MethodCount(task); ++i)
        {
            level.method = static_cast<int8_t>(i);
            if (IsUsable(task->GetMethod(i), this, *state))
            {
                level.subTask = 0;
                return;
            }
        }
        if (--state->m_nDepth == 0)
        {
            NextGoal(*state);
            return;
        }
    }
}

bool gcEntity::MoveGoalTaskStateDownToFirstPTask()
{
    State* state = m_pPlanningState;
    if (!state)
        return true;
    // A continuation that is not defined (no usable method, a sub-task that
    // does not resolve, a thirteenth level) fails as the mode fails: the
    // plan is dropped, or the search falls back to the next method.
    auto fail = [state] {
        if (!state->m_bPlannerMode)
            return false;
        DropPlan(*state);
        return true;
    };
    const gcPlannerTask* task = nullptr;
    if (state->m_nDepth <= 0)
    {
        if (state->m_nCurGoal < 0 || state->m_nCurGoal >= state->m_nGoalCount)
            return true;
        task = Resolve(state->m_goals[state->m_nCurGoal].task);
        if (!task)
            return true;
    }
    else if (!(task = TopSubTask(*state)))
    {
        return fail();
    }
    while (const gcPlannerCompoundTask* compound = AsCompound(task))
    {
        if (state->m_nDepth >= State::kMaxTaskLevels)
            return fail();
        gcTaskLevel& level = state->m_levels[state->m_nDepth];
        if (state->m_bPlannerMode)
        {
            const gcPlanMethod* entry = nullptr;
            for (int i = 0; i < state->m_nPlanCount && i < State::kMaxPlanMethods && !entry; ++i)
                if (Resolve(state->m_plan[i].task) == compound)
                    entry = &state->m_plan[i];
            // No record for it (as after a finished goal emptied the plan):
            // nothing runs until the next plan.
            if (!entry)
                return true;
            ++state->m_nDepth;
            level.task = cHandleT<gcPlannerTask>(compound);
            level.method = entry->method;
            level.subTask = -1;
            const gcPlannerMethod* method = LevelMethod(level);
            if (!method || method->GetNumSubTasks() == 0)
                return fail();
        }
        else
        {
            ++state->m_nDepth;
            level.task = cHandleT<gcPlannerTask>(compound);
            level.method = 0;
            level.subTask = -1;
            bool found = false;
            for (int i = 0; i < MethodCount(compound) && !found; ++i)
            {
                level.method = static_cast<int8_t>(i);
                found = IsUsable(compound->GetMethod(i), this, *state);
            }
            if (!found)
                return false;
        }
        level.subTask = 0;
        if (!(task = TopSubTask(*state)))
            return fail();
    }
    return true;
}

void gcEntity::ExecuteCurSubTask()
{
    State* state = m_pPlanningState;
    if (!state)
        return;
    state->m_bResumePending = false;
    for (int ran = 0;; ++ran)
    {
        float parameter = 0.0f;
        const gcPlannerPrimitiveTask* task = AsPrimitive(TopSubTask(*state, &parameter));
        if (!task)
            return;
        if (ran == kMaxTasksPerCall)
        {
            state->m_bResumePending = true;
            return;
        }
        if (!task->CheckPrecondition(this, parameter))
        {
            if (state->m_bPlannerMode)
            {
                DropPlan(*state);
                return;
            }
            MoveGoalTaskStateUpToNewMethod();
            Descend(this);
            continue;
        }
        const cTimeValue duration =
            cTimeValue::FromSeconds(gcPlanner::ApplyEvent(task->GetOperator(), this, parameter));
        // A restart is pending (the operator asked for one, or the interval
        // is negative).
        if (state->m_replanTimer < 0)
            return;
        if (duration >= 1)
        {
            state->m_taskWait = duration;
            state->m_taskTimer = duration;
            return;
        }
        if (task->WaitsForCompletion())
        {
            state->m_taskWait = task->GetCheckInterval();
            state->m_taskTimer = task->GetCheckInterval();
            return;
        }
        MoveGoalTaskStateUpToNextTask();
        Descend(this);
    }
}

void gcEntity::UpdatePlanning(cTimeValue step)
{
    State* state = m_pPlanningState;
    if (!state)
        return;
    if (state->m_replanInterval > 0)
        state->m_replanTimer -= step;
    if (state->m_replanTimer < 0)
        StartExecutingGoalTasks(state->m_bPlannerMode, state->m_replanInterval);
    else if (state->m_bResumePending)
        ExecuteCurSubTask();
    if (state->m_taskWait > 0)
    {
        state->m_taskTimer -= step;
        const gcPlannerPrimitiveTask* task = AsPrimitive(TopSubTask(*state));
        if (state->m_taskTimer < 0 && task)
        {
            // Complete when the check is empty or returns non-zero; a check
            // that cannot run (events off) is not complete.
            if (gcPlanner::CheckCondition(task->GetCompletionCheck(), this, 0.0f))
            {
                MoveGoalTaskStateUpToNextTask();
                Descend(this);
                ExecuteCurSubTask();
            }
            else
            {
                state->m_taskTimer = state->m_taskWait;
            }
        }
    }
    DirtyUpdateFlag(kUpdatePlanning);
}
