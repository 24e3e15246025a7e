#pragma once
// One way of doing a compound task: a precondition and the sub-tasks to do in
// order, each with an optional float parameter. For the goal execution a
// method may loop over its sub-tasks until its exit condition holds. Methods
// live inside their compound task and name their sub-tasks by handle.
//
// Invariant (kept by Reset): with the parameters enabled there is exactly
// one parameter for each sub-task, else none.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "core/cNamed.h"
#include "game/script/gcEvent.h"

class gcEntity;
class gcPlannerTask;

class gcPlannerMethod : public cNamed
{
    C_REFLECTED_CLASS(gcPlannerMethod, cNamed)
public:
    explicit gcPlannerMethod(cBase* owner = nullptr);

    // A block of version 1 or 2: the name part, the "Precondition" event, the
    // sub-task handles (a count, then the stored handles, which resolve only
    // to tasks); version 2 adds the parameters-enabled flag, the parameters
    // (a count, then floats), the loop flag and the "Loop Exit Condition".
    // A version-1 method has no loop, exit condition or parameters. Reset
    // follows the block. Another version, a count the block cannot hold or a
    // rejected part skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Brings the parameters to their invariant size: existing values keep
    // their index, new ones are 0.0.
    void Reset(cMemPool* pool, bool flag) override;
    // The name, both events, the sub-task handles, the loop flag, the
    // parameters and the parameters-enabled flag of a method source.
    void AssignCopy(const cBase* source) override;
    // Both events, then the tasks the sub-task handles resolve to.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The conditions pass when their event is empty or returns non-zero.
    bool CheckPrecondition(gcEntity* entity) const;
    bool CheckLoopExitCondition(gcEntity* entity) const;

    int GetNumSubTasks() const { return m_subTasks.GetSize(); }
    const cHandleT<gcPlannerTask>& GetSubTask(int i) const { return m_subTasks[i]; }
    // The parameter of sub-task i: 0.0 unless the parameters are enabled.
    float GetParameter(int i) const
    {
        return m_bParametersEnabled && i >= 0 && i < m_parameters.GetSize() ? m_parameters[i] : 0.0f;
    }

    gcEvent& GetPrecondition() { return m_precondition; }
    gcEvent& GetLoopExitCondition() { return m_loopExitCondition; }
    cArray<cHandleT<gcPlannerTask>>& GetSubTasks() { return m_subTasks; }
    cArray<float>& GetParameters() { return m_parameters; }
    const cArray<float>& GetParameters() const { return m_parameters; }
    bool IsLooping() const { return m_bLoop; }
    void SetLooping(bool loop) { m_bLoop = loop; }
    bool AreParametersEnabled() const { return m_bParametersEnabled; }
    void SetParametersEnabled(bool enabled) { m_bParametersEnabled = enabled; }

private:
    gcEvent m_precondition;
    cArray<cHandleT<gcPlannerTask>> m_subTasks;
    bool m_bLoop = false;
    gcEvent m_loopExitCondition;
    cArray<float> m_parameters;
    bool m_bParametersEnabled = false;
};
