#pragma once
// Edits and steers an entity's planner goals:
//   0  removes every goal of the priority
//   1  adds the task as a goal (with the goal object) before the goals of
//      equal priority; 2 after them
//   3  starts executing the goals after the delay (seconds), making a plan
//      first when asked to
//   4  stops executing
//   5  completes the task when it is the primitive task now executed
//   6  drops the plan when the task is the primitive task now executed
//   7  drops the plan unless the primitive task now executed may not be
//      interrupted
// Other operations do nothing. The priority is a signed byte: a stored 200
// is -56.
//
// Stored form: class-block versions 1 to 5. Versions 1 to 3 hold an old
// object reference after the entity, read and dropped; the goal object
// comes from version 2, the priority from version 3, the make-plan flag
// from version 5.
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcPlannerTask.h"

#include <cstdint>

class gcEntity;
class gcEntityPlanningState;

class gcDoPlannerOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoPlannerOp, gcAction)
    GC_NODE_FRAME(gcDoPlannerOp)
public:
    enum : int32_t
    {
        kOpClearGoals = 0,
        kOpAddGoal = 1,
        kOpAddGoalAfterEqual = 2,
        kOpStart = 3,
        kOpStop = 4,
        kOpCompleteTask = 5,
        kOpAbortTask = 6,
        kOpAbortPlan = 7,
    };

    explicit gcDoPlannerOp(cBase* owner = nullptr);

    // 0.0 when the entity is missing, driven by another peer or does not
    // plan, or when an operation's condition fails (see above); 1.0
    // otherwise.
    float Evaluate() const override;

    // The priority as the goals carry it.
    int8_t GetPriority() const { return static_cast<int8_t>(m_nPriority); }

    // The members, in record order.
    int32_t m_nOp = kOpClearGoals;
    gcDesiredEntity m_entity;
    cHandleT<gcPlannerTask> m_task;
    gcDesiredValue m_delay;
    cBasePtrT<gcDesiredObject> m_goalObject;
    int32_t m_nPriority = 1;
    bool m_bMakePlan = false;

    // The plan is thrown away and made again at the next update.
    static void DropPlan(gcEntityPlanningState& state);

private:
    static bool SkipOldReference(void*, cReadBlock& block, cMemPool* pool);
    static void CopyNothing(void*, const void*) {}
    static void* NodeItself(cBase& node) { return &node; }
    static constexpr gcNodeMemberOps kOldReferenceOps = {&SkipOldReference, &CopyNothing, nullptr};
};
