// A table query as scripts run it: two byte keys over 1,000 and 10,000
// rows, with and without a compare event, beside the same query done with
// the library's stable sort: the same key references evaluated, the same row
// list filled and sorted with the same comparator. Both must give the same
// selection before they are timed; "ours/std" is their ratio in this run.
#include "bench/PeerRatio.h"
#include "core/cMemPool.h"
#include "core/cSaturate.h"
#include "game/ref/gcTableTemplate.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "tests/support/TestReferences.h"
#include "tests/support/TestScript.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{

// Answers the column's own comparison result (argument 3).
class cBenchCompareAction : public gcAction
{
    C_REFLECTED_CLASS(cBenchCompareAction, gcAction)
public:
    explicit cBenchCompareAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        gcEventStackData* data = gcEvent::GetCurStackData();
        data->m_fResult = data->m_fArguments[3];
        data->m_flags |= gcEventStackData::kFlagReturn;
        return data->m_fResult;
    }
    void AssignCopy(const cBase*) override {}
};

C_REFLECTED_TYPE(cBenchCompareAction, "Bench Compare Action", 0x7E5E0C03, &cBenchCompareAction::New, nullptr,
                 nullptr, 0)

struct QueryBench
{
    QueryBench(int rows, bool withCompare)
    {
        table = static_cast<gcTableTemplate*>(gcTableTemplate::New(&pool, nullptr));
        table->GetColumns().SetSize(2);
        std::mt19937 random(5);
        for (int c = 0; c < 2; ++c)
        {
            auto* column = static_cast<gcTableColumnByte*>(gcTableColumnByte::New(&pool, nullptr));
            column->SetSize(rows);
            for (int r = 0; r < rows; ++r)
                column->GetCells()[r] = static_cast<unsigned char>(random() % 16);
            table->GetColumns().Set(c, column);
        }
        table->GetRowList().SetSize(rows, 0);
        columns.InsertAt(0, RefBuild::Constant(&pool, 0.0f));
        columns.InsertAt(1, RefBuild::Constant(&pool, 1.0f));
        orders.InsertAt(0, RefBuild::Constant(&pool, 1.0f));
        orders.InsertAt(1, RefBuild::Constant(&pool, -1.0f));
        if (withCompare)
            ScriptBuild::Append(compare.GetActions(), {static_cast<gcAction*>(cBenchCompareAction::New(&pool, &compare))});
    }
    ~QueryBench()
    {
        delete table;
        columns.RemoveAll();
        orders.RemoveAll();
    }

    cDynamicMemPool pool{"table bench", 4 * 1024 * 1024, 0};
    gcTableTemplate* table = nullptr;
    cBaseArrayT<gcValue> columns;
    cBaseArrayT<gcValue> orders;
    gcEvent filter;
    gcEvent postFilter;
    gcEvent compare;
};

// The query's steps for empty filters, with the library's stable sort in
// place of ours: every row selected, the keys read from the references, the
// rows ordered.
void PeerQuery(QueryBench& bench, std::vector<int>& order)
{
    gcEventParams params(nullptr, bench.table);
    const int rows = static_cast<int>(order.size());
    for (int r = 0; r < rows; ++r)
        order[r] = r;
    gcTableTemplateRowCompare less(bench.table, bench.compare, params);
    for (int i = 0; i < bench.columns.GetSize() && i < bench.orders.GetSize(); ++i)
    {
        const int keyOrder = cFloatToInt(bench.orders[i]->Evaluate());
        if (keyOrder != 0)
            less.AddKey(cFloatToInt(bench.columns[i]->Evaluate()), keyOrder);
    }
    std::stable_sort(order.begin(), order.end(), less);
    benchmark::DoNotOptimize(order.data());
}

void BM_TableQuery(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    QueryBench bench(rows, state.range(1) != 0);
    const auto ours = [&] {
        bench.table->Query(bench.columns, bench.orders, bench.filter, bench.postFilter, bench.compare);
        benchmark::DoNotOptimize(bench.table->GetSelected(0));
    };
    std::vector<int> order(rows);
    ours();
    PeerQuery(bench, order);
    bool same = bench.table->GetNumSelected() == rows;
    for (int r = 0; same && r < rows; ++r)
        same = bench.table->GetSelected(r) == order[r];
    if (!same)
    {
        state.SkipWithError("the query and the library's sort give different orders");
        return;
    }
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    SetPeerRatio(state, "ours/std", ours, [&] { PeerQuery(bench, order); });
}

// The same query steps with the library's stable sort.
void BM_TableQueryStdStableSort(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    QueryBench bench(rows, state.range(1) != 0);
    std::vector<int> order(rows);
    for (auto _ : state)
        PeerQuery(bench, order);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_TableQuery)->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1});
BENCHMARK(BM_TableQueryStdStableSort)->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1});
