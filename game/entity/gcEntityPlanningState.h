#pragma once
// The planning record of an entity whose template enables planning: its goal
// list, kept in priority order (the front goal is tried first), and the plan
// the planner made for the current goal, one record for every compound task
// of the chosen tree with the method chosen for it. Owned by the entity, in
// the entity's pool.
//
// So far the fields the planner reads and writes; the goal execution adds
// its own (mode, the goal-task levels, the task and re-plan timers) and the
// stream form.
#include "core/cHandle.h"
#include "core/cPoolObject.h"

#include <cstdint>

class gcPlannerTask;

// One goal: the task to plan and run, the object the goal is about (the
// "other" object of every event run for it) and its priority.
struct gcGoalTask
{
    cHandleT<gcPlannerTask> task;
    cHandle object;
    int8_t priority = 0;
};

// One plan record: a compound task and the index of the method chosen for it.
struct gcPlanMethod
{
    cHandleT<gcPlannerTask> task;
    int8_t method = 0;
};

class gcEntityPlanningState : public cPoolObject
{
public:
    static constexpr int kMaxGoals = 12;
    static constexpr int kMaxPlanMethods = 16;
    // Levels of the goal-task state: the goal's task and its compound
    // descendants, so the deepest tree a plan may choose.
    static constexpr int kMaxTaskLevels = 12;

    // The object of the current goal; null when the index names no goal or
    // the object is gone.
    cObject* GetCurGoalObject() const
    {
        if (m_nCurGoal < 0 || m_nCurGoal >= m_nGoalCount || m_nCurGoal >= kMaxGoals)
            return nullptr;
        return m_goals[m_nCurGoal].object.Get();
    }

    bool m_bExecuting = false;
    int8_t m_nGoalCount = 0;
    int8_t m_nPlanCount = 0;
    int8_t m_nDepth = 0;
    int8_t m_nCurGoal = 0;
    gcGoalTask m_goals[kMaxGoals];
    gcPlanMethod m_plan[kMaxPlanMethods];
};
