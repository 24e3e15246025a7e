// Planning: MakePlan for 50 entities over a tree four compound tasks deep,
// each with four methods of three sub-tasks (the compound task of the next
// level and two primitive tasks priced by cost events). In cheapest mode
// the whole tree is searched; in first-valid mode the first two methods of
// each level fail their precondition.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/script/gcPlanner.h"
#include "game/script/gcPlannerCompoundTask.h"
#include "game/script/gcPlannerPrimitiveTask.h"
#include "tests/support/TestScript.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
using namespace ScriptBuild;

constexpr int kEntities = 50;
constexpr int kLevels = 4;
constexpr int kMethods = 4;

class PlannerDomain
{
public:
    explicit PlannerDomain(bool firstValid) : m_pool("planner bench", 1024 * 1024, 0)
    {
        gcPlannerTask* below = nullptr;
        for (int level = kLevels; level >= 1; --level)
        {
            auto* task = Register(static_cast<gcPlannerCompoundTask*>(gcPlannerCompoundTask::New(&m_pool, nullptr)));
            task->SetFirstValid(firstValid);
            for (int m = 0; m < kMethods; ++m)
            {
                auto* method = static_cast<gcPlannerMethod*>(gcPlannerMethod::New(&m_pool, task));
                cArray<cHandleT<gcPlannerTask>>& subTasks = method->GetSubTasks();
                subTasks.SetSize(3);
                subTasks[0] = cHandleT<gcPlannerTask>(below ? below : Primitive(level * 10 + m));
                subTasks[1] = cHandleT<gcPlannerTask>(Primitive(m));
                subTasks[2] = cHandleT<gcPlannerTask>(Primitive(m + 1));
                if (firstValid && m < 2)
                    Append(method->GetPrecondition().GetActions(), {Return(&m_pool, 0.0f)});
                task->GetMethods().InsertAt(m, method);
            }
            below = task;
        }
        for (int i = 0; i < kEntities; ++i)
        {
            gcEntity* entity = Register(static_cast<gcEntity*>(gcEntity::New(&m_pool, nullptr)));
            if (!entity->EnablePlanning(true))
                std::abort();
            gcEntityPlanningState& state = *entity->GetPlanningState();
            state.m_nGoalCount = 1;
            state.m_goals[0].task = cHandleT<gcPlannerTask>(below);
            m_entities.push_back(entity);
        }
    }
    ~PlannerDomain()
    {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            delete *it;
    }

    const std::vector<gcEntity*>& Entities() const { return m_entities; }

private:
    template <class T>
    T* Register(T* object)
    {
        if (!object || !cManager::Add(object))
            std::abort();
        m_objects.push_back(object);
        return object;
    }

    // A task whose cost event answers cost.
    gcPlannerPrimitiveTask* Primitive(int cost)
    {
        auto* task = Register(static_cast<gcPlannerPrimitiveTask*>(gcPlannerPrimitiveTask::New(&m_pool, nullptr)));
        task->SetFixedCost(false, 0.0f);
        Append(task->GetCostEvent().GetActions(), {Return(&m_pool, static_cast<float>(cost))});
        // The execution that starts after each plan waits on the first task,
        // so the goal stays to be planned again.
        task->SetWaitForCompletion(true);
        return task;
    }

    cDynamicMemPool m_pool;
    std::vector<cObject*> m_objects;
    std::vector<gcEntity*> m_entities;
};

void PlanAll(benchmark::State& state, bool firstValid)
{
    PlannerDomain domain(firstValid);
    for (auto _ : state)
    {
        for (gcEntity* entity : domain.Entities())
            gcPlanner::MakePlan(entity);
        benchmark::DoNotOptimize(domain.Entities().back()->GetPlanningState()->m_nPlanCount);
    }
    if (domain.Entities().back()->GetPlanningState()->m_nPlanCount != kLevels)
        state.SkipWithError("no plan");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
}

void BM_gcPlanner_MakePlan_Cheapest(benchmark::State& state)
{
    PlanAll(state, false);
}
BENCHMARK(BM_gcPlanner_MakePlan_Cheapest)->Unit(benchmark::kMicrosecond);

void BM_gcPlanner_MakePlan_FirstValid(benchmark::State& state)
{
    PlanAll(state, true);
}
BENCHMARK(BM_gcPlanner_MakePlan_FirstValid)->Unit(benchmark::kMicrosecond);

} // namespace
