// Loading a UI template of 5,000 widgets (a grid of 50 x 100 anchored
// cells): the template block read from its file, the tree built and
// registered, then the reset that checks every anchor. Bytes a second, and
// the time of one template. No other reader of this format exists to run
// beside it.
#include "bench/BenchDisc.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "game/ui/gcUITemplate.h"
#include "tests/support/UITemplateBuilder.h"
#include "tools/objectfile/UIFiles.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kRows = 50;
constexpr int kColumns = 100;

std::vector<uint8_t> MakeFile()
{
    ObjectFileWriter w;
    UIFiles::TemplateBlock(w, UITemplateBuilder::Grid(kRows, kColumns));
    return w.Finish();
}

void BM_UITemplateRead(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = MakeFile();
    static BenchDisc disc("bench-ui", "grid.ui", bytes);
    cDynamicMemPool pool("ui template bench", 16u << 20, 0);
    for (auto _ : state)
    {
        cFile file;
        if (!file.Open("grid.ui"))
        {
            state.SkipWithError("cannot open the template file");
            return;
        }
        gcUITemplate* t = static_cast<gcUITemplate*>(gcUITemplate::New(&pool, nullptr));
        if (!t->Read(file, &pool) || t->GetWidgets().GetSize() != kRows * kColumns)
        {
            state.SkipWithError("the template did not read");
            delete t;
            return;
        }
        benchmark::DoNotOptimize(t->FindWidget(UITemplateBuilder::Sub(kRows * kColumns - 1)));
        delete t;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["widgets"] = kRows * kColumns;
}
BENCHMARK(BM_UITemplateRead)->Unit(benchmark::kMillisecond);

} // namespace
