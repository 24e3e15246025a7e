/*
 * Chooses methods for an entity's goals by searching a tree in which compound tasks offer methods
 * and methods list subtasks. Costs add up through a method's subtasks, and a compound task takes
 * its cheapest method, or its first workable one if it is marked so. A tPath carries the step
 * budget and the compound tasks being expanded through the whole search, while tRecords gathers
 * the chosen (task, method) pairs. MakePlan searches and starts the first goal that yields a plan.
 * AssignPlanToEntity does no search: it follows the choices that earlier planning left in the
 * tasks, so planning must come first.
 */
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

// The method the last planning of the task chose; null when the index names
// none.
const gcPlannerMethod* ChosenMethod(const gcPlannerCompoundTask* task)
{
    const int chosen = task->GetChosenMethod();
    return chosen >= 0 && chosen < task->GetNumMethods() ? task->GetMethod(chosen) : nullptr;
}

} // namespace

// The type is tested before the cast because a handle may name an object of another class.
const gcPlannerTask* gcPlanner::ResolveTask(const cHandle& handle)
{
    cObject* found = handle.Get();
    return found && found->IsA(gcPlannerTask::Type()) ? static_cast<const gcPlannerTask*>(found) : nullptr;
}

const gcPlannerCompoundTask* gcPlanner::AsCompound(const gcPlannerTask* task)
{
    return task && task->IsA(gcPlannerCompoundTask::Type()) ? static_cast<const gcPlannerCompoundTask*>(task)
                                                             : nullptr;
}

// The pairs of one plan, parent before children, held aside until the search knows whether they
// are wanted.
struct gcPlanner::tRecords
{
    static constexpr int kCapacity = gcEntityPlanningState::kMaxPlanMethods;

    void Append(const cHandle& task, int8_t method)
    {
        if (count == kCapacity)
        {
            // The flag stays set once a record is dropped, and merging passes it upwards, so
            // MakePlan can tell a cut plan from a complete one.
            full = true;
            return;
        }
        tasks[count] = task;
        methods[count++] = method;
    }
    void Append(const tRecords& other)
    {
        for (int i = 0; i < other.count; ++i)
            Append(other.tasks[i], other.methods[i]);
        full = full || other.full;
    }

    cHandle tasks[kCapacity];
    int8_t methods[kCapacity];
    int count = 0;
    // More records than an entity holds were needed.
    bool full = false;
};

// Shared by the recursive WalkMethods frames of one compound task. The ties array cannot overflow,
// since the caller caps count at kMaxMethods.
struct gcPlanner::tMethodWalk
{
    tMethodWalk(const gcPlannerCompoundTask* walked, int methods) : task(walked), count(methods) {}

    const gcPlannerCompoundTask* task;
    int count;
    float best = kNoPlan;
    int8_t ties[kMaxMethods];
    int numTies = 0;
    // The method chosen, once known; -1 for none.
    int chosen = -1;
    // A missing method ended the walk.
    bool failed = false;
};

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
    // An empty condition holds. It is tested here because ApplyEvent answers 0 for an empty event,
    // which would read as false.
    return event.IsEmpty() || ApplyEvent(event, entity, argument0) != 0.0f;
}

void gcPlanner::MakePlan(gcEntity* entity)
{
    gcEntityPlanningState* state = entity ? entity->GetPlanningState() : nullptr;
    if (!state || state->m_nGoalCount <= 0)
        return;
    // The old plan is cleared first, so an entity for which no goal works out ends with an empty
    // plan.
    state->m_nPlanCount = 0;
    state->m_nDepth = 0;
    // The events run while planning may change the goal list: the count is
    // read again for every goal. The goals share the call's steps; once
    // they are spent there is no plan.
    tPath path;
    for (int goal = 0; goal < state->m_nGoalCount && goal < gcEntityPlanningState::kMaxGoals; ++goal)
    {
        const cHandle handle = state->m_goals[goal].task;
        const gcPlannerTask* task = ResolveTask(handle);
        if (!task)
            continue;
        const gcPlannerCompoundTask* compound = AsCompound(task);
        // A goal that resolves to a plain task ends planning altogether, whereas one that does not
        // resolve is merely passed over.
        if (!compound)
            return;
        entity->SetCurGoalTask(static_cast<int8_t>(goal));
        tRecords records;
        const float cost = CalcPlanForTask(entity, handle, 0.0f, path, &records);
        if (path.IsSpent())
            return;
        if (cost == kNoPlan || records.full)
            continue;
        // Records reach the entity only after the whole goal has been planned, so a goal that
        // fails or needs too many records leaves none behind.
        for (int i = 0; i < records.count; ++i)
            entity->AddPlanMethod(records.tasks[i], records.methods[i]);
        entity->AdvanceGoalTaskState();
        entity->ExecuteCurSubTask();
        return;
    }
}

float gcPlanner::CalcPlanForTask(gcEntity* entity, cHandleT<gcPlannerTask> task, float parameter)
{
    tPath path;
    const float cost = CalcPlanForTask(entity, task, parameter, path, nullptr);
    // A cost reached after the budget ran out may rest on an incomplete search, so it is
    // discarded.
    return path.IsSpent() ? kNoPlan : cost;
}

float gcPlanner::CalcPlanForMethod(gcEntity* entity, const gcPlannerMethod* method)
{
    if (!method)
        return kNoPlan;
    tPath path;
    const float cost = CalcPlanForMethod(entity, method, path, nullptr);
    return path.IsSpent() ? kNoPlan : cost;
}

float gcPlanner::CalcPlanForTask(gcEntity* entity, const cHandle& handle, float parameter, tPath& path,
                                 tRecords* records)
{
    const gcPlannerTask* task = ResolveTask(handle);
    if (!task)
        return kNoPlan;
    if (const gcPlannerCompoundTask* compound = AsCompound(task))
    {
        if (!records)
            return CalcPlanForCompound(entity, compound, path, nullptr);
        // The children's records are gathered apart because the task's own record must precede
        // them, yet its method is known only afterwards. If A picks method 1, whose subtask B
        // picks 0, the result is (A,1), (B,0).
        tRecords below;
        const float cost = CalcPlanForCompound(entity, compound, path, &below);
        if (cost != kNoPlan)
        {
            records->Append(handle, compound->GetChosenMethod());
            records->Append(below);
        }
        return cost;
    }
    // The parameter matters only for plain tasks; the compound branch above does not pass it on.
    if (!path.Step() || !task->CheckPrecondition(entity, parameter))
        return kNoPlan;
    return task->GetCost(entity);
}

float gcPlanner::CalcPlanForCompound(gcEntity* entity, const gcPlannerCompoundTask* task, tPath& path,
                                     tRecords* records)
{
    if (path.depth >= kMaxLevels)
        return kNoPlan;
    // A task may not be expanded beneath itself: with A, B, A the second A has no plan. The same
    // task under two siblings is fine, because it is popped in between.
    for (int level = 0; level < path.depth; ++level)
        if (path.tasks[level] == task)
            return kNoPlan;
    const int count = task->GetNumMethods() < kMaxMethods ? task->GetNumMethods() : kMaxMethods;
    if (count == 0)
        return kNoPlan;

    path.tasks[path.depth++] = task;
    tMethodWalk walk(task, count);
    WalkMethods(entity, walk, 0, path, records);
    --path.depth;
    // Checked before best is used, since methods evaluated before the failure may already have set
    // a cost. The task then keeps its earlier choice.
    if (walk.failed)
        return kNoPlan;
    if (walk.chosen >= 0)
        task->SetChosenMethod(static_cast<int8_t>(walk.chosen));
    return walk.best;
}

// One frame per method: each keeps the records of its own method's plan
// until the walk has chosen, then the chosen one hands them on. A method
// evaluated later (or an occurrence of the same task elsewhere in the tree)
// never changes what an earlier one planned.
void gcPlanner::WalkMethods(gcEntity* entity, tMethodWalk& walk, int m, tPath& path, tRecords* records)
{
    if (m == walk.count)
    {
        // Equal cheapest methods are drawn at random. Costs 5, 3, 3 leave ties {1, 2}: method 1
        // replaces method 0, then method 2 joins it.
        if (walk.numTies == 1)
            walk.chosen = walk.ties[0];
        else if (walk.numTies > 1)
            walk.chosen = walk.ties[cRand() % static_cast<unsigned>(walk.numTies)];
        return;
    }
    const gcPlannerMethod* method = walk.task->GetMethod(m);
    if (!method)
    {
        walk.failed = true;
        return;
    }
    // With the steps spent, the walk ends: the call has no plan anyway.
    if (path.IsSpent())
    {
        walk.failed = true;
        return;
    }
    tRecords own;
    const float cost = CalcPlanForMethod(entity, method, path, records ? &own : nullptr);
    if (cost != kNoPlan)
    {
        if (walk.task->IsFirstValid())
        {
            walk.best = cost;
            walk.chosen = m;
            // This return skips the hand-over at the end of the function, so the records are
            // passed on here.
            if (records)
                records->Append(own);
            return;
        }
        if (walk.numTies == 0 || cost < walk.best)
        {
            walk.best = cost;
            walk.ties[0] = static_cast<int8_t>(m);
            walk.numTies = 1;
        }
        else if (cost == walk.best)
        {
            walk.ties[walk.numTies++] = static_cast<int8_t>(m);
        }
    }
    WalkMethods(entity, walk, m + 1, path, records);
    // The deepest frame makes the choice; as the frames unwind, the one whose index matches adds
    // its records.
    if (records && !walk.failed && walk.chosen == m)
        records->Append(own);
}

// The total is the sum of the subtask costs, and one subtask without a plan rejects the method.
// Records appended before that point stay in the caller's buffer, which the caller then drops.
float gcPlanner::CalcPlanForMethod(gcEntity* entity, const gcPlannerMethod* method, tPath& path, tRecords* records)
{
    if (!path.Step() || !method->CheckPrecondition(entity))
        return kNoPlan;
    const int count = method->GetNumSubTasks();
    if (count == 0)
        return kNoPlan;
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float cost = CalcPlanForTask(entity, method->GetSubTask(i), method->GetParameter(i), path, records);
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
    // All or nothing: with room for 3 records, a plan that needs 4 adds none.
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
            // One more than the limit pushes every caller's count over its own limit too, so the
            // excess reaches the top. It also ends the descent if the chosen methods form a cycle.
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

// Writes parent before children, the order MakePlan uses; plain tasks add no record. The remaining
// count is shared by reference across all branches, which bounds the whole recursion.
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
