#pragma once
// The planning record of an entity whose template enables planning: its goal
// list, kept in priority order (the front goal is tried first), the plan the
// planner made for the current goal (one record for every compound task of
// the chosen tree with the method chosen for it), and the goal-task state
// that walks the current goal's tree down to one primitive task at a time,
// with the task's wait and the re-plan timer. Owned by the entity, in the
// entity's pool; gcEntity runs it (gcEntityPlanning.cpp).
#include "core/cHandle.h"
#include "core/cPoolObject.h"
#include "core/cTimeValue.h"

#include <cstdint>

class cInStream;
class cObject;
class cOutStream;
class gcPlannerCompoundTask;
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

// One level of the goal-task state: a compound task, the method being
// executed and the index of its current sub-task (-1 while a method is being
// chosen).
struct gcTaskLevel
{
    cHandleT<gcPlannerTask> task;
    int8_t method = 0;
    int8_t subTask = 0;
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

    // The bit-stream form: the executing and planner-mode bits; the goal
    // count and per goal its task, object and priority; the plan count and
    // per record its task and method; the depth and per level its task,
    // method and sub-task; the task wait, task timer, re-plan interval and
    // re-plan timer; the current goal. Counts and indices are 8-bit compact
    // integers.
    void Write(cOutStream& stream) const;
    // Reads the form Write writes. Handles resolve only to their classes
    // (goals to tasks, records and levels to compound tasks, goal objects
    // to stored objects). A count above its capacity (or negative), a
    // current goal outside 0 to the goal count, or a stream that ends early
    // refuses the whole state (false) and leaves this one as it was.
    bool Read(cInStream& stream);

    bool m_bExecuting = false;
    bool m_bPlannerMode = false;
    int8_t m_nGoalCount = 0;
    int8_t m_nPlanCount = 0;
    int8_t m_nDepth = 0;
    int8_t m_nCurGoal = 0;
    gcGoalTask m_goals[kMaxGoals];
    gcPlanMethod m_plan[kMaxPlanMethods];
    gcTaskLevel m_levels[kMaxTaskLevels];
    // The wait of the current primitive task: its completion is checked
    // each time the task timer runs out; 0 or less means no check.
    cTimeValue m_taskWait;
    cTimeValue m_taskTimer;
    cTimeValue m_replanInterval;
    // Below 0: execution restarts at the next update.
    cTimeValue m_replanTimer;
    // Tasks that completed at once used up what one call may run: the next
    // update starts the current task. Not part of the stream.
    bool m_bResumePending = false;
    // The methods the running reactive descent may still try; below 0
    // outside one. Not part of the stream.
    int m_nSearchSteps = -1;
};
