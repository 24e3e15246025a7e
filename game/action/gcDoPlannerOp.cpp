/*
 * Evaluate carries out one planner operation on an entity that this peer controls and that has a
 * planning state. Goal edits, starting and completing go through the entity's methods, while
 * stopping and dropping a plan write the planning state directly. Operations 4 to 7 act only while
 * m_bExecuting is set and give 0.0 otherwise.
 */
#include "game/action/gcDoPlannerOp.h"

#include "core/cTimeValue.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/script/gcNodeClearedHandle.h"
#include "game/script/gcPlannerPrimitiveTask.h"

C_REFLECTED_TYPE(gcDoPlannerOp, "Planner Op", 0x2CA, &gcDoPlannerOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoPlannerOp::s_members[] = {
    gcNodeField<&gcDoPlannerOp::m_nOp>(),
    gcNodeField<&gcDoPlannerOp::m_entity>(),
    // An object reference of old records, read and dropped.
    {gcNodeMemberKind::kPlain, 1, 3, false, &gcDoPlannerOp::NodeItself, &gcDoPlannerOp::kOldReferenceOps, nullptr},
    gcNodeClearedHandleField<&gcDoPlannerOp::m_task>(),
    gcNodeField<&gcDoPlannerOp::m_delay>(),
    gcNodeField<&gcDoPlannerOp::m_goalObject>(2),
    gcNodeField<&gcDoPlannerOp::m_nPriority>(3),
    gcNodeField<&gcDoPlannerOp::m_bMakePlan>(5),
};
constinit const gcNodeDescription gcDoPlannerOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 5), s_members);
GC_NODE_FRAME_DEFINE(gcDoPlannerOp, gcAction)

gcDoPlannerOp::gcDoPlannerOp(cBase* owner) : gcAction(owner), m_entity(this), m_delay(this), m_goalObject(this) {}

// Reading into a handle that is then thrown away moves the block past the old reference, so that
// the members stored after it are read from the right place.
bool gcDoPlannerOp::SkipOldReference(void*, cReadBlock& block, cMemPool* pool)
{
    cHandle dropped;
    return dropped.SkipRead(block, pool);
}

// Leaves m_bExecuting set, unlike kOpStop: the entity goes on executing its goals and only the
// current plan is lost.
void gcDoPlannerOp::DropPlan(gcEntityPlanningState& state)
{
    state.m_nPlanCount = 0;
    state.m_nDepth = 0;
    state.m_replanTimer = -1;
}

float gcDoPlannerOp::Evaluate() const
{
    gcEntity* entity = m_entity.Get(true);
    if (!entity || !entity->IsLocallyControlled())
        return 0.0f;
    gcEntityPlanningState* state = entity->GetPlanningState();
    if (!state)
        return 0.0f;
    const int8_t priority = GetPriority();
    switch (m_nOp)
    {
    case kOpClearGoals:
        entity->ClearGoalTasks(priority);
        return 1.0f;
    case kOpAddGoal:
    case kOpAddGoalAfterEqual: {
        const gcDesiredObject* reference = m_goalObject.Get();
        // The goal object is optional; without a reference the task is added with a null object.
        cBase* object = reference ? reference->GetObject(true) : nullptr;
        entity->AddGoalTask(m_task, object, priority, m_nOp == kOpAddGoalAfterEqual);
        return 1.0f;
    }
    case kOpStart:
        entity->StartExecutingGoalTasks(m_bMakePlan, cTimeValue::FromSeconds(m_delay.Evaluate()));
        return 1.0f;
    case kOpStop:
        if (!state->m_bExecuting)
            return 0.0f;
        // Clearing the flag along with the plan means that a second stop gives 0.0.
        state->m_nPlanCount = 0;
        state->m_nDepth = 0;
        state->m_bExecuting = false;
        return 1.0f;
    case kOpCompleteTask:
    case kOpAbortTask: {
        if (!state->m_bExecuting)
            return 0.0f;
        const gcPlannerTask* task = m_task.Get();
        if (!task)
            return 0.0f;
        // A task that is not primitive, or not the one now executed, leaves the plan alone but
        // still gives 1.0, whereas an empty task handle gave 0.0 above. A result of 1.0 therefore
        // does not prove that a task was completed or a plan dropped.
        if (!task->IsA(gcPlannerPrimitiveTask::Type()) || entity->GetCurrentSubTask() != task)
            return 1.0f;
        if (m_nOp == kOpCompleteTask)
        {
            // The state advances first, so that the call after it works on the subtask that
            // follows the completed one.
            entity->AdvanceGoalTaskState();
            entity->ExecuteCurSubTask();
        }
        else
        {
            DropPlan(*state);
        }
        return 1.0f;
    }
    case kOpAbortPlan: {
        if (!state->m_bExecuting)
            return 0.0f;
        const gcPlannerTask* current = entity->GetCurrentSubTask();
        // The type test has to precede the cast, since IsReported is called on the primitive task
        // type. With no current subtask, or one of another type, the plan is dropped.
        if (current && current->IsA(gcPlannerPrimitiveTask::Type()) &&
            static_cast<const gcPlannerPrimitiveTask*>(current)->IsReported())
            return 0.0f;
        DropPlan(*state);
        return 1.0f;
    }
    default:
        return 1.0f;
    }
}
