#pragma once
// A task done by one of its methods, in order of preference. Planning picks
// the first method that has a plan, or the cheapest one, and leaves its
// index in the task: scratch shared by every entity, valid only inside one
// gcPlanner::MakePlan.
#include "core/cBaseArray.h"
#include "game/script/gcPlannerMethod.h"
#include "game/script/gcPlannerTask.h"

#include <cstdint>

class gcPlannerCompoundTask : public gcPlannerTask
{
    C_REFLECTED_CLASS(gcPlannerCompoundTask, gcPlannerTask)
public:
    explicit gcPlannerCompoundTask(cBase* owner = nullptr) : gcPlannerTask(owner), m_methods(this) {}

    // A block of version 3: the task part, the first-valid flag, then the
    // methods as an owned object array (a stored element that is not a
    // method leaves its slot null). Another version or a rejected part skips
    // the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part, the first-valid flag, copies of the methods and the
    // chosen method index of a compound-task source.
    void AssignCopy(const cBase* source) override;
    // The object's walk, then the methods'.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // An estimate (planning prices compound tasks through their methods):
    // over the methods whose precondition holds, the largest sum of their
    // sub-tasks' costs, where a sub-task that does not resolve or whose
    // precondition fails makes the sum -1.0 (no sub-tasks sum to 0.0); -1.0
    // when no method's precondition holds. Compound sub-tasks are estimated
    // the same way, at most kMaxLevels deep: a deeper one, as a task that
    // reaches itself, is -1.0.
    float GetCost(gcEntity* entity) const override;

    static constexpr int kMaxLevels = 12;

    bool IsFirstValid() const { return m_bFirstValid; }
    void SetFirstValid(bool firstValid) { m_bFirstValid = firstValid; }
    int GetNumMethods() const { return m_methods.GetSize(); }
    gcPlannerMethod* GetMethod(int i) const { return m_methods[i]; }
    cBaseArrayT<gcPlannerMethod>& GetMethods() { return m_methods; }
    int8_t GetChosenMethod() const { return m_nChosenMethod; }
    void SetChosenMethod(int8_t method) const { m_nChosenMethod = method; }

private:
    float EstimateCost(gcEntity* entity, int level) const;

    bool m_bFirstValid = true;
    cBaseArrayT<gcPlannerMethod> m_methods;
    // Planning scratch, written through const tasks.
    mutable int8_t m_nChosenMethod = 0;
};
