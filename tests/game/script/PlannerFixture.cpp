/*
 * Builds small planning problems for tests and reads back the plan that came out. The constructor
 * makes the entity, Primitive, Compound, AddMethod and Choice make tasks in the same game, Goals
 * puts tasks on the entity's planning state, and Records reads the plan from that state. Running
 * the planner in between is left to the test. A probe put into an event answers through the
 * event's stack frame and notes its runs in a log the caller supplies.
 */
#include "tests/game/script/PlannerFixture.h"

#include "game/script/gcEventStackData.h"

namespace PlannerTestNodes
{

C_REFLECTED_TYPE(cPlannerProbeAction, "Planner Probe", 0x7E4C0601, &cPlannerProbeAction::New, nullptr, nullptr, 0)

float cPlannerProbeAction::Evaluate() const
{
    // The pointer is read anew on each run, so a test can change the answer between two plans
    // without touching the event.
    const float result = source ? *source : value;
    if (log)
    {
        ++log->calls;
        const gcEventParams* params = gcEvent::GetCurParams();
        log->self = params ? params->m_pObjects[0] : nullptr;
        log->other = params ? params->m_pObjects[1] : nullptr;
    }
    // With no current frame the answer is only the return value, and argument0 keeps what an
    // earlier run logged.
    if (gcEventStackData* data = gcEvent::GetCurStackData())
    {
        if (log)
            log->argument0 = data->m_fArguments[0];
        data->m_fResult = result;
        data->m_flags |= gcEventStackData::kFlagReturn;
    }
    return result;
}

// The pointers are copied, not what they point to: a copied probe reads the same float and adds to
// the same call count. The parameter hides the member of the same name, hence this->source.
void cPlannerProbeAction::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(cPlannerProbeAction::Type()))
        return;
    gcAction::AssignCopy(source);
    const cPlannerProbeAction* other = static_cast<const cPlannerProbeAction*>(source);
    this->source = other->source;
    value = other->value;
    log = other->log;
}

// Google Test's fatal assertions cannot be used in a constructor, so a failure here is recorded
// without stopping.
PlannerFixture::PlannerFixture()
{
    entity = static_cast<gcEntity*>(gcEntity::New(&game.pool, nullptr));
    if (!entity || !entity->EnablePlanning(true))
        ADD_FAILURE() << "no entity with planning";
}

void PlannerFixture::Probe(gcEvent& event, float value, ProbeLog* log, const float* source)
{
    cPlannerProbeAction* probe = static_cast<cPlannerProbeAction*>(cPlannerProbeAction::New(&game.pool, &event));
    ASSERT_NE(probe, nullptr);
    probe->value = value;
    probe->log = log;
    probe->source = source;
    event.GetActions().Insert(event.GetActions().GetSize(), probe);
}

// Compound draws from the same guid counter, so a primitive and a compound never share a number.
gcPlannerPrimitiveTask* PlannerFixture::Primitive(float cost)
{
    auto* task = static_cast<gcPlannerPrimitiveTask*>(
        game->CreateObject(gcPlannerPrimitiveTask::Type(), cGUID(0x7A5C, nextGuid++), false, 0, false));
    if (task)
        task->SetFixedCost(true, cost);
    else
        ADD_FAILURE() << "no primitive task";
    return task;
}

gcPlannerCompoundTask* PlannerFixture::Compound(bool firstValid)
{
    auto* task = static_cast<gcPlannerCompoundTask*>(
        game->CreateObject(gcPlannerCompoundTask::Type(), cGUID(0x7A5C, nextGuid++), false, 0, false));
    if (task)
        task->SetFirstValid(firstValid);
    else
        ADD_FAILURE() << "no compound task";
    return task;
}

gcPlannerMethod* PlannerFixture::AddMethod(gcPlannerCompoundTask* task, std::initializer_list<gcPlannerTask*> subTasks)
{
    auto* method = static_cast<gcPlannerMethod*>(gcPlannerMethod::New(&game.pool, task));
    if (!method)
    {
        ADD_FAILURE() << "no method";
        return nullptr;
    }
    cArray<cHandleT<gcPlannerTask>>& list = method->GetSubTasks();
    // Sized first, because the loop assigns by index.
    list.SetSize(static_cast<int>(subTasks.size()));
    int i = 0;
    for (gcPlannerTask* sub : subTasks)
        list[i++] = cHandleT<gcPlannerTask>(sub);
    task->GetMethods().InsertAt(task->GetNumMethods(), method);
    return method;
}

// Methods keep the order of costs: {3, 1} gives a first method of cost 3 and a second of cost 1.
gcPlannerCompoundTask* PlannerFixture::Choice(bool firstValid, std::initializer_list<float> costs)
{
    gcPlannerCompoundTask* task = Compound(firstValid);
    for (float cost : costs)
        AddMethod(task, {Primitive(cost)});
    return task;
}

void PlannerFixture::Goals(std::initializer_list<gcPlannerTask*> tasks)
{
    gcEntityPlanningState& state = State();
    // A new list replaces the earlier one; it must fit m_goals.
    state.m_nGoalCount = 0;
    for (gcPlannerTask* task : tasks)
    {
        gcGoalTask& goal = state.m_goals[state.m_nGoalCount++];
        goal.task = cHandleT<gcPlannerTask>(task);
        goal.object = cHandle();
    }
}

std::vector<std::pair<const cObject*, int>> PlannerFixture::Records() const
{
    std::vector<std::pair<const cObject*, int>> out;
    const gcEntityPlanningState& state = State();
    for (int i = 0; i < state.m_nPlanCount; ++i)
        out.emplace_back(state.m_plan[i].task.cHandle::Get(), state.m_plan[i].method);
    return out;
}

} // namespace PlannerTestNodes
