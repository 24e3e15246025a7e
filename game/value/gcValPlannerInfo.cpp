/*
 * Answers a yes-or-no question about a locally controlled entity's planning as 1.0 or 0.0. Infos 0
 * and 1 compare the stored task handle with the goals in the planning state, while info 2 asks the
 * entity's current subtask and ignores the handle.
 */
#include "game/value/gcValPlannerInfo.h"

#include "game/entity/gcEntityPlanningState.h"
#include "game/script/gcPlannerPrimitiveTask.h"

C_REFLECTED_TYPE(gcValPlannerInfo, "Planner Info", 0x2C5, &gcValPlannerInfo::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValPlannerInfo::s_members[] = {
    gcNodeField<&gcValPlannerInfo::m_nInfo>(),
    gcNodeField<&gcValPlannerInfo::m_entity>(),
    gcNodeField<&gcValPlannerInfo::m_task>(),
};
constinit const gcNodeDescription gcValPlannerInfo::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValPlannerInfo, gcValue)

float gcValPlannerInfo::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    if (!entity || !entity->IsLocallyControlled())
        return 0.0f;
    const gcEntityPlanningState* state = entity->GetPlanningState();
    if (!state)
        return 0.0f;
    // The count is capped at kMaxGoals, so that neither the index test nor the loop below can
    // accept a goal past that limit.
    const int count = state->m_nGoalCount < gcEntityPlanningState::kMaxGoals ? state->m_nGoalCount
                                                                               : gcEntityPlanningState::kMaxGoals;
    switch (m_nInfo)
    {
    case 0:
    {
        const int current = state->m_nCurGoal;
        if (current < 0 || current >= count)
            return 0.0f;
        return state->m_goals[current].task == m_task ? 1.0f : 0.0f;
    }
    case 1:
        for (int i = 0; i < count; ++i)
            if (state->m_goals[i].task == m_task)
                return 1.0f;
        return 0.0f;
    case 2:
    {
        // The cast gives null for a missing subtask as well as for one of another type, so both
        // answer 0.0.
        const auto* task = dynamic_cast<const gcPlannerPrimitiveTask*>(entity->GetCurrentSubTask());
        return task && task->IsReported() ? 1.0f : 0.0f;
    }
    default:
        return 0.0f;
    }
}
