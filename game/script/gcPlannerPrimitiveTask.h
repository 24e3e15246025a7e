#pragma once
// A task the entity does itself: its "Operator" event. Planning prices it by
// a fixed cost or by its "Cost Event" and tests its "Precondition"; the goal
// execution runs the operator and, when the task waits for completion, its
// "Completion Check" at the check interval.
#include "core/cTimeValue.h"
#include "game/script/gcEvent.h"
#include "game/script/gcPlannerTask.h"

class gcPlannerPrimitiveTask : public gcPlannerTask
{
    C_REFLECTED_CLASS(gcPlannerPrimitiveTask, gcPlannerTask)
public:
    explicit gcPlannerPrimitiveTask(cBase* owner = nullptr);

    // A block of version 1 or 2: the task part, the fixed-cost flag, the
    // fixed cost, the "Cost Event", "Precondition" and "Operator" events, the
    // wait-for-completion flag, the "Completion Check", the check interval
    // (ticks) and, in version 2, the reported flag. Another version or a
    // rejected part skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part, both cost fields, the four events, both flags and the
    // check interval of a primitive-task source.
    void AssignCopy(const cBase* source) override;
    // The object's walk, then the four events.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The fixed cost when the flag is set, else the "Cost Event"'s result
    // (0.0 when it is empty).
    float GetCost(gcEntity* entity) const override;
    // The "Precondition" with the parameter as argument 0: passes when it is
    // empty or returns non-zero.
    bool CheckPrecondition(gcEntity* entity, float parameter) const override;

    bool HasFixedCost() const { return m_bFixedCost; }
    void SetFixedCost(bool fixed, float cost)
    {
        m_bFixedCost = fixed;
        m_fFixedCost = cost;
    }
    float GetFixedCost() const { return m_fFixedCost; }
    gcEvent& GetCostEvent() { return m_costEvent; }
    gcEvent& GetPrecondition() { return m_precondition; }
    gcEvent& GetOperator() { return m_operator; }
    const gcEvent& GetOperator() const { return m_operator; }
    gcEvent& GetCompletionCheck() { return m_completionCheck; }
    const gcEvent& GetCompletionCheck() const { return m_completionCheck; }
    bool WaitsForCompletion() const { return m_bWaitForCompletion; }
    void SetWaitForCompletion(bool wait) { m_bWaitForCompletion = wait; }
    bool IsReported() const { return m_bReported; }
    cTimeValue GetCheckInterval() const { return m_checkInterval; }
    void SetCheckInterval(cTimeValue interval) { m_checkInterval = interval; }

private:
    bool m_bFixedCost = true;
    float m_fFixedCost = 10.0f;
    gcEvent m_costEvent;
    gcEvent m_precondition;
    gcEvent m_operator;
    bool m_bWaitForCompletion = false;
    bool m_bReported = false;
    gcEvent m_completionCheck;
    cTimeValue m_checkInterval = cTimeValue(cTimeValue::TICKS_PER_SECOND);
};
