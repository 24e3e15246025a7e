// A table query as scripts run it: two byte keys over 1,000 and 10,000
// rows, with and without a compare event, beside the library's stable sort
// of the same rows with the same comparator.
#include "core/cMemPool.h"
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

void BM_TableQuery(benchmark::State& state)
{
    QueryBench bench(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
    {
        bench.table->Query(bench.columns, bench.orders, bench.filter, bench.postFilter, bench.compare);
        benchmark::DoNotOptimize(bench.table->GetSelected(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same rows and keys ordered by the library's stable sort.
void BM_TableQueryStdStableSort(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    QueryBench bench(rows, state.range(1) != 0);
    gcEventParams params(nullptr, bench.table);
    gcTableTemplateRowCompare less(bench.table, bench.compare, params);
    less.AddKey(0, 1);
    less.AddKey(1, -1);
    std::vector<int> order(rows);
    for (auto _ : state)
    {
        for (int r = 0; r < rows; ++r)
            order[r] = r;
        std::stable_sort(order.begin(), order.end(), less);
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_TableQuery)->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1});
BENCHMARK(BM_TableQueryStdStableSort)->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1});
