// Goal execution. BM_PlannerExecution: 500 entities in reactive mode, each
// running a goal whose looping method alternates two primitive tasks with
// 60-tick waits, updated by one 20-tick frame per iteration (every third
// frame a wait runs out, its completion check passes and the next task's
// operator runs). BM_ReactiveDescent: a reactive start that descends
// through 12 compound levels, the first method of each failing its
// precondition, to the primitive task at the bottom.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/script/gcPlannerCompoundTask.h"
#include "game/script/gcPlannerPrimitiveTask.h"
#include "tests/support/TestScript.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace
{
using namespace ScriptBuild;

class ExecutionDomain
{
public:
    ExecutionDomain() : m_pool("planning bench", 4 * 1024 * 1024, 0) {}
    ~ExecutionDomain()
    {
        for (gcEntity* entity : m_entities)
            delete entity;
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            delete *it;
    }

    // A task whose operator answers seconds.
    gcPlannerPrimitiveTask* Primitive(float seconds)
    {
        auto* task = Register(static_cast<gcPlannerPrimitiveTask*>(gcPlannerPrimitiveTask::New(&m_pool, nullptr)));
        Append(task->GetOperator().GetActions(), {Return(&m_pool, seconds)});
        return task;
    }
    gcPlannerCompoundTask* Compound() { return Register(static_cast<gcPlannerCompoundTask*>(gcPlannerCompoundTask::New(&m_pool, nullptr))); }
    // A method of task with these sub-tasks; a precondition answering 0 when
    // it fails.
    gcPlannerMethod* Method(gcPlannerCompoundTask* task, std::initializer_list<gcPlannerTask*> subTasks, bool fails)
    {
        auto* method = static_cast<gcPlannerMethod*>(gcPlannerMethod::New(&m_pool, task));
        cArray<cHandleT<gcPlannerTask>>& list = method->GetSubTasks();
        list.SetSize(static_cast<int>(subTasks.size()));
        int i = 0;
        for (gcPlannerTask* sub : subTasks)
            list[i++] = cHandleT<gcPlannerTask>(sub);
        if (fails)
            Append(method->GetPrecondition().GetActions(), {Return(&m_pool, 0.0f)});
        task->GetMethods().InsertAt(task->GetNumMethods(), method);
        return method;
    }
    gcEntity* Entity(gcPlannerTask* goal)
    {
        auto* entity = static_cast<gcEntity*>(gcEntity::New(&m_pool, nullptr));
        if (!entity || !entity->EnablePlanning(true))
            std::abort();
        entity->AddGoalTask(cHandleT<gcPlannerTask>(goal), nullptr, 0, false);
        m_entities.push_back(entity);
        return entity;
    }
    const std::vector<gcEntity*>& Entities() const { return m_entities; }
    cMemPool* Pool() { return &m_pool; }

private:
    template <class T>
    T* Register(T* object)
    {
        if (!object || !cManager::Add(object))
            std::abort();
        m_objects.push_back(object);
        return object;
    }

    cDynamicMemPool m_pool;
    std::vector<cObject*> m_objects;
    std::vector<gcEntity*> m_entities;
};

void BM_PlannerExecution(benchmark::State& state)
{
    ExecutionDomain domain;
    gcPlannerCompoundTask* goal = domain.Compound();
    gcPlannerMethod* loop = domain.Method(goal, {domain.Primitive(0.1f), domain.Primitive(0.1f)}, false);
    loop->SetLooping(true);
    Append(loop->GetLoopExitCondition().GetActions(), {Return(domain.Pool(), 0.0f)});
    for (int i = 0; i < 500; ++i)
        domain.Entity(goal)->StartExecutingGoalTasks(false, 0);
    for (auto _ : state)
        for (gcEntity* entity : domain.Entities())
            entity->UpdatePlanning(20);
    const gcEntityPlanningState& last = *domain.Entities().back()->GetPlanningState();
    if (last.m_nDepth != 1 || last.m_taskWait != 60)
        state.SkipWithError("not executing");
}
BENCHMARK(BM_PlannerExecution)->Unit(benchmark::kMicrosecond);

void BM_ReactiveDescent(benchmark::State& state)
{
    ExecutionDomain domain;
    gcPlannerCompoundTask* below = domain.Compound();
    domain.Method(below, {domain.Primitive(1.0f)}, false);
    for (int level = 1; level < gcEntityPlanningState::kMaxTaskLevels; ++level)
    {
        gcPlannerCompoundTask* above = domain.Compound();
        domain.Method(above, {domain.Primitive(1.0f)}, true);
        domain.Method(above, {below}, false);
        below = above;
    }
    gcEntity* entity = domain.Entity(below);
    for (auto _ : state)
        entity->StartExecutingGoalTasks(false, 0);
    if (entity->GetPlanningState()->m_nDepth != gcEntityPlanningState::kMaxTaskLevels)
        state.SkipWithError("no descent");
}
BENCHMARK(BM_ReactiveDescent)->Unit(benchmark::kMicrosecond);

} // namespace
