// The entity values a walker's script runs each frame: 1,000 evaluations of
// controller variables, entity variables and timers over 100 entities. The
// counter "frame_share" is one frame's evaluations as a share of a 16.7 ms
// frame (budget: 1 %).
#include "game/value/gcValEntityControllerVariable.h"
#include "game/value/gcValEntityTimer.h"
#include "game/value/gcValEntityVariable.h"
#include "tests/support/EntityValueScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kEntities = 100;
constexpr int kEvaluationsPerEntity = 10;
constexpr double kFrameSeconds = 1.0 / 60.0;

void Select(gcDesiredEnumerationEntry& entry, const cEnumerationValue& value)
{
    entry.GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    entry.GetSelector().m_value = value;
}

void BM_EntityValues(benchmark::State& state)
{
    EntityValueScene world;
    std::vector<gcEntity*> walkers;
    for (int i = 0; i < kEntities; ++i)
        walkers.push_back(&world.Walker());
    cMemPool* pool = &world.factory.Pool();
    auto* heading = static_cast<gcValEntityControllerVariable*>(gcValEntityControllerVariable::New(pool, nullptr));
    heading->SetVariable(0);
    auto* turn = static_cast<gcValEntityControllerVariable*>(gcValEntityControllerVariable::New(pool, nullptr));
    turn->SetVariable(16);
    auto* move = static_cast<gcValEntityControllerVariable*>(gcValEntityControllerVariable::New(pool, nullptr));
    move->SetVariable(5);
    auto* scale = static_cast<gcValEntityControllerVariable*>(gcValEntityControllerVariable::New(pool, nullptr));
    scale->SetVariable(13);
    auto* variable = static_cast<gcValEntityVariable*>(gcValEntityVariable::New(pool, nullptr));
    Select(variable->GetVariable(), world.variables[1]);
    auto* timer = static_cast<gcValEntityTimer*>(gcValEntityTimer::New(pool, nullptr));
    Select(timer->GetName(), world.timers[0]);
    if (!world.Ok() || !heading || !turn || !move || !scale || !variable || !timer)
        state.SkipWithError("the scene was not built");

    float sum = 0.0f;
    for (auto _ : state)
    {
        for (gcEntity* walker : walkers)
            world.With(walker, [&] {
                // Ten evaluations an entity: the stick's heading in, the
                // turning and move direction relative to the walker, reads
                // of its speed, a variable and a timer.
                turn->Set(sum > 0.0f ? 10.0f : -10.0f);
                move->Set(45.0f);
                sum += heading->Evaluate();
                sum += scale->Evaluate();
                sum += move->Evaluate();
                variable->Set(sum);
                sum += variable->Evaluate();
                timer->Set(2.0f);
                sum += timer->Evaluate();
                sum -= heading->Evaluate();
            });
        benchmark::DoNotOptimize(sum);
    }
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities * kEvaluationsPerEntity);
    delete heading;
    delete turn;
    delete move;
    delete scale;
    delete variable;
    delete timer;
}
BENCHMARK(BM_EntityValues)->Unit(benchmark::kMicrosecond);
} // namespace
