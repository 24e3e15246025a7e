#pragma once
// The script value of an entity's task planning, by info:
//   0  1.0 when the task is the entity's current goal
//   1  1.0 when the task is one of its goals
//   2  1.0 when the primitive task it now executes may not be interrupted
// Any other info, no entity, an entity another peer controls or one that
// does not plan: 0.0. The task handle is compared by value with the goals'
// handles, never resolved; a current-goal index outside the goal list (an
// empty list included) answers 0.0 for info 0.
//
// Stored form: class-block version 1 only; the info word, the entity
// reference, then the task handle.
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcPlannerTask.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValPlannerInfo : public gcValue
{
    C_REFLECTED_CLASS(gcValPlannerInfo, gcValue)
    GC_NODE_FRAME(gcValPlannerInfo)
public:
    explicit gcValPlannerInfo(cBase* owner = nullptr) : gcValue(owner), m_entity(this) {}

    float Evaluate() const override;

    int GetInfo() const { return m_nInfo; }
    void SetInfo(int info) { m_nInfo = info; }
    gcDesiredEntity& GetEntity() { return m_entity; }
    cHandleT<gcPlannerTask> GetTask() const { return m_task; }
    void SetTask(cHandleT<gcPlannerTask> task) { m_task = task; }

private:
    int32_t m_nInfo = 0;
    gcDesiredEntity m_entity;
    cHandleT<gcPlannerTask> m_task;
};
