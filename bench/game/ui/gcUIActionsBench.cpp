// The loop over child widgets: BM_WidgetForEach200 evaluates one for-each
// action over a widget with 200 children whose body holds three actions
// (each records the child). Budget: 20 us per evaluation; "budget_share" is
// the time as a share of it.
#include "bench/game/ui/UIBenchTemplate.h"
#include "game/action/gcDoUIWidgetForEach.h"
#include "game/script/gcEvent.h"
#include "tests/support/TestScript.h"
#include "tests/support/TestUI.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr double kBudgetSeconds = 20e-6;
constexpr int kChildren = 200;

void BM_WidgetForEach200(benchmark::State& state)
{
    TestUIGame game;
    UIBenchTemplate bench("ui for-each bench", 0x0201);
    for (int i = 0; i < kChildren; ++i)
    {
        auto* node = static_cast<cTestUIWidget*>(cTestUIWidget::New(&bench.pool, bench.t));
        node->SetSubHandle(UITemplateBuilder::Sub(i));
        bench.t->GetRootWidget()->AddWidget(node);
    }
    bench.Instance(kChildren);

    auto* loop = static_cast<gcDoUIWidgetForEach*>(gcDoUIWidgetForEach::New(&bench.pool, nullptr));
    ScriptBuild::Append(loop->GetBody(), {ScriptBuild::Record(&bench.pool, 1), ScriptBuild::Record(&bench.pool, 2),
                                          ScriptBuild::Record(&bench.pool, 3)});
    // The reference's default: the running event's own object, the root.
    const gcEvent event;
    const gcEventParams params(bench.instance->GetRootWidget());
    gcEventStackData data;
    {
        gcEvent::gcStack frame(&event, params, data);
        for (auto _ : state)
        {
            cTestRecordAction::ClearLog();
            benchmark::DoNotOptimize(loop->Evaluate());
        }
    }
    if (cTestRecordAction::GetLogCount() != 3 * kChildren)
        state.SkipWithError("the body did not run once per child");
    delete loop;
    state.counters["budget_share"] =
        benchmark::Counter(kBudgetSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WidgetForEach200)->Unit(benchmark::kMicrosecond);

} // namespace
