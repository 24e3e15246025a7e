// The list box action's set count: BM_ListBoxSetCount1000 evaluates one
// set-count action of 1,000 on a list box whose generic source has 1,000
// value slots, emptied before each evaluation, so that every evaluation
// clears the source and adds the items 0.0 ... 999.0 (O(n) by design).
// Budget: 100 us per evaluation (0.6 % of a 16.7 ms frame); "budget_share"
// is the time as a share of it.
#include "bench/BenchDisc.h"
#include "bench/game/ui/UIBenchTemplate.h"
#include "core/cFile.h"
#include "game/action/gcDoUIListBoxOp.h"
#include "game/script/gcEvent.h"
#include "game/ui/gcGenericSubscriber.h"
#include "game/ui/gcListItem.h"
#include "game/ui/gcUIListBox.h"
#include "game/ui/gcUIListBoxInstance.h"
#include "game/value/gcValNumber.h"
#include "tests/support/TestUI.h"
#include "tools/objectfile/UIFiles.h"

#include <benchmark/benchmark.h>

namespace gcUIListBoxOpBenchNs
{
namespace
{

constexpr double kBudgetSeconds = 100e-6;
constexpr int kItems = 1000;

void BM_ListBoxSetCount1000(benchmark::State& state)
{
    TestUIGame game;
    UIBenchTemplate bench("list box op bench", 0x0301);
    auto* list = static_cast<gcUIListBox*>(gcUIListBox::New(&bench.pool, bench.t));
    list->SetSubHandle(UITemplateBuilder::Sub(0));
    auto* source = static_cast<gcGenericSubscriber*>(gcGenericSubscriber::New(&bench.pool, list));
    {
        ObjectFileWriter w;
        UIFiles::ListSource slots;
        slots.slots = kItems;
        UIFiles::ListSourceBlock(w, slots);
        BenchDisc disc("list-box-op-bench", "source.bin", w.Finish());
        cFile file;
        if (!file.Open("source.bin") || !source->Read(file, &bench.pool))
        {
            state.SkipWithError("the source's slots were not read");
            return;
        }
        file.Close(false);
    }
    source->SetNumVisible(8);
    list->m_source.Set(source);
    bench.t->GetRootWidget()->AddWidget(list);
    bench.Instance(1);
    auto* box = bench.widgets.empty() ? nullptr : dynamic_cast<gcUIListBoxInstance*>(bench.widgets[0]);
    cListSubscriber* copy = box ? box->GetSource() : nullptr;
    if (!copy)
    {
        state.SkipWithError("the list box was not built");
        return;
    }

    auto* op = static_cast<gcDoUIListBoxOp*>(gcDoUIListBoxOp::New(&bench.pool, nullptr));
    op->SetOp(gcDoUIListBoxOp::kSetCount);
    op->GetOperandA().SetValue(cPoolNew<gcValNumber>(&bench.pool, nullptr, static_cast<float>(kItems)));
    // The reference's default: the running event's own object, the list box.
    const gcEvent event;
    const gcEventParams params(box);
    gcEventStackData data;
    {
        gcEvent::gcStack frame(&event, params, data);
        for (auto _ : state)
        {
            copy->OnCleared();
            benchmark::DoNotOptimize(op->Evaluate());
        }
    }
    if (copy->GetCount() != kItems || copy->GetItem(kItems - 1) != gcListItem::FromFloat(kItems - 1.0f))
        state.SkipWithError("the source does not hold the items");
    delete op;
    state.counters["budget_share"] =
        benchmark::Counter(kBudgetSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListBoxSetCount1000)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace gcUIListBoxOpBenchNs
