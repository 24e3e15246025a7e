#pragma once
// The hierarchical task planner: for an entity's goals, in priority order, it
// decomposes the first goal that has a plan into methods down to primitive
// tasks, pricing primitive tasks and testing preconditions with script
// events, and records the method chosen for every compound task of that
// tree in the entity's planning state. It keeps no state of its own; the
// method each compound task chose last is also left in the shared task as
// scratch. MakePlan records, for every occurrence of a compound task in the
// chosen tree, the method chosen when that occurrence was planned, so a
// task that occurs twice is recorded as each occurrence chose. Main thread
// only, not re-entrant.
//
// Costs are floats; -1.0 means "no plan" wherever it comes from.
//
// Bounds: a plan descends at most kMaxLevels compound tasks (the goal's task
// is the first), and a compound task that reaches itself through its
// methods has no plan that way; of a compound task's methods only the first
// kMaxMethods are considered; a tree needing more plan records than the
// entity holds is no plan for that goal. One call (MakePlan over all the
// goals, or one CalcPlanFor...) tries at most kMaxSearchSteps methods and
// primitive tasks: a domain whose search would take more (the combinations
// of methods grow with every level) is no plan for that call. Planning
// allocates nothing.
#include "core/cHandle.h"

#include <cstdint>

class gcEntity;
class gcEvent;
class gcPlannerCompoundTask;
class gcPlannerMethod;
class gcPlannerTask;

class gcPlanner
{
public:
    static constexpr float kNoPlan = -1.0f;
    static constexpr int kMaxLevels = 12;
    // The most methods a signed 8-bit index can name.
    static constexpr int kMaxMethods = 128;
    // The most methods and primitive tasks one call of the planner, or one
    // reactive descent of an entity's goal execution, may try.
    static constexpr int kMaxSearchSteps = 4096;

    gcPlanner() = delete;

    // Plans the entity's goals: with no goals nothing changes; otherwise the
    // plan records and the task-state depth restart at 0 and the goals are
    // tried in order (a task that does not resolve is skipped, a primitive
    // task ends the walk without a plan), each made current while it is
    // planned. The first with a plan has its tree recorded, then the goal
    // execution moves to the first primitive task and starts it.
    static void MakePlan(gcEntity* entity);
    // The cost of the task's cheapest (or first) plan, -1.0 for none. A
    // primitive task: its cost when its precondition passes with the
    // parameter. A compound task: over its methods (a null method ends the
    // walk with -1.0), the first with a plan or the cheapest, ties drawn with
    // cRand; the chosen index is left in the task (unchanged when no method
    // has a plan).
    // -1.0 too when the search used up its steps.
    static float CalcPlanForTask(gcEntity* entity, cHandleT<gcPlannerTask> task, float parameter);
    // The cost of a plan through the method: -1.0 when its precondition
    // fails, it has no sub-tasks, or a sub-task does not resolve or has no
    // plan, or the search used up its steps; else the sum of its sub-tasks'
    // costs, each planned with its parameter.
    static float CalcPlanForMethod(gcEntity* entity, const gcPlannerMethod* method);
    // Appends a record for the task and for every compound task below it
    // along the methods the tasks hold as chosen, in pre-order; a primitive
    // task records nothing. A tree that does not fit in the records left
    // records nothing.
    static void AssignPlanToEntity(gcEntity* entity, cHandleT<gcPlannerTask> task);

    // Runs one of a task's or method's events for the entity as the planner
    // and the goal execution do: a frame with the entity as self and the
    // current goal's object as other, stack data cleared but argument 0.
    static float ApplyEvent(const gcEvent& event, gcEntity* entity, float argument0);
    // A condition: passes when the event is empty, else when it returns
    // non-zero (NaN included); so while events are disabled it fails.
    static bool CheckCondition(const gcEvent& event, gcEntity* entity, float argument0);

    // The task a handle names; null when it does not resolve or names no
    // task.
    static const gcPlannerTask* ResolveTask(const cHandle& handle);
    // The task as a compound task; null for none or another kind.
    static const gcPlannerCompoundTask* AsCompound(const gcPlannerTask* task);

private:
    // The compound tasks from the goal down to the one being planned, and
    // the steps the call has left; once they are spent every task and
    // method is no plan.
    struct tPath
    {
        const gcPlannerCompoundTask* tasks[kMaxLevels];
        int depth = 0;
        int steps = kMaxSearchSteps;
        bool spent = false;
        // Takes one step; false (and spent) once none is left.
        bool Step()
        {
            if (steps == 0)
                spent = true;
            else
                --steps;
            return !spent;
        }
        bool IsSpent() const { return spent; }
    };
    // The plan records of one planned subtree, in pre-order, each with the
    // method chosen when that occurrence was planned.
    struct tRecords;
    // The walk over one compound task's methods.
    struct tMethodWalk;

    // With records, the records of the plan found are appended to them.
    static float CalcPlanForTask(gcEntity* entity, const cHandle& task, float parameter, tPath& path,
                                 tRecords* records);
    static float CalcPlanForCompound(gcEntity* entity, const gcPlannerCompoundTask* task, tPath& path,
                                     tRecords* records);
    static float CalcPlanForMethod(gcEntity* entity, const gcPlannerMethod* method, tPath& path,
                                   tRecords* records);
    static void WalkMethods(gcEntity* entity, tMethodWalk& walk, int method, tPath& path, tRecords* records);
    // The records the chosen tree of the task needs, counted up to limit + 1.
    static int CountPlanRecords(const cHandle& task, int limit);
    static void RecordPlan(gcEntity* entity, const cHandle& task, int& remaining);
};
