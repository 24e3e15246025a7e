// A list box over 1,000 generic items with 8 rows: one page down by the
// keyboard (the selection moves six items, the window follows, the row is
// focused and the changed item reported) plus the appearance update of
// the 8 rows. The selection wraps at the end. No other implementation
// runs beside it.
#include "bench/game/ui/UIBenchTemplate.h"
#include "engine/input/eInputKeyboard.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcGenericSubscriber.h"
#include "game/ui/gcUIListBox.h"
#include "game/ui/gcUIListBoxInstance.h"
#include "tests/support/TestUI.h"
#include "tests/support/UITemplateBuilder.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_ListBox1000(benchmark::State& state)
{
    constexpr int kItems = 1000;
    constexpr int kRows = 8;
    TestUIGame game(16u << 20);
    UIBenchTemplate bench("list box bench", 0x0100);
    auto* list = static_cast<gcUIListBox*>(gcUIListBox::New(&bench.pool, bench.t));
    list->SetSubHandle(UITemplateBuilder::Sub(0));
    list->m_listFlags = gcUIListBox::kFlagNavigable | gcUIListBox::kFlagWrap;
    auto* source = static_cast<gcGenericSubscriber*>(gcGenericSubscriber::New(&bench.pool, list));
    source->SetNumVisible(kRows);
    list->m_source.Set(source);
    bench.t->GetRootWidget()->AddWidget(list);
    for (int r = 0; r < kRows; ++r)
    {
        auto* row = static_cast<gcUIWidget*>(cTestUIWidget::New(&bench.pool, bench.t));
        row->SetSubHandle(UITemplateBuilder::Sub(1 + r));
        list->AddWidget(row);
    }
    bench.Instance(1 + kRows);
    auto* box = bench.widgets.empty() ? nullptr : dynamic_cast<gcUIListBoxInstance*>(bench.widgets[0]);
    if (!box || !box->GetSource())
    {
        state.SkipWithError("the list box was not built");
        return;
    }
    for (int i = 0; i < kItems; ++i)
        box->GetSource()->OnAdded(nullptr);
    const bool present = eInputKeyboard::s_state.present;
    eInputKeyboard::s_state.present = true;
    eInputKeyboard::s_state.keys[eInputKeyboard::kPageDown].pressed = true;
    const gcEventStackData data;
    box->HandleKeyboard();
    if (box->GetSource()->GetSelected() != gcUIListBoxInstance::kPageItems)
        state.SkipWithError("paging did not move the selection");
    else
        for (auto _ : state)
        {
            box->HandleKeyboard();
            box->OnUpdateAppearance(0, data);
            benchmark::DoNotOptimize(box->GetSource()->GetSelected());
        }
    eInputKeyboard::s_state.keys[eInputKeyboard::kPageDown].pressed = false;
    eInputKeyboard::s_state.present = present;
}
BENCHMARK(BM_ListBox1000)->Unit(benchmark::kMicrosecond);

} // namespace
