// Evaluating and reading trees of script values. The evaluated tree is
// measured beside muParser evaluating the same expression (compiled once)
// in the same run: only operations both have built in, none that may skip
// an operand, leaves read from memory on both sides.
#include "bench/BenchDisc.h"
#include "bench/PeerRatio.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "game/value/gcValNumberArray.h"
#include "tools/objectfile/ValueFiles.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace
{
using W = ObjectFileWriter;
using Body = std::function<void(W&)>;

constexpr double kLeaves[10] = {1.5, 2.25, 3, 0.5, 7, 2, 4, 9, 5, 2};
constexpr const char* kExpression = "abs((max((v0 + v1) - v2 * v3, v4 / v5) + (min(v6, v7) < v8)) * v9)";

Body Leaf(int i)
{
    return [i](W& w) { ValueWriter::NumberNode(w, static_cast<float>(kLeaves[i])); };
}
Body Binary(uint32_t op, Body a, Body b)
{
    return [=](W& w) { ValueWriter::BinaryOpNode(w, op, a, b); };
}

// The expression above as ten operator nodes over ten leaves.
Body Tree20()
{
    enum : uint32_t
    {
        kLess = 2,
        kAdd = 8,
        kSubtract = 9,
        kMultiply = 10,
        kDivide = 11,
        kMinimum = 12,
        kMaximum = 13,
        kAbsolute = 1
    };
    const Body difference = Binary(kSubtract, Binary(kAdd, Leaf(0), Leaf(1)), Binary(kMultiply, Leaf(2), Leaf(3)));
    const Body larger = Binary(kMaximum, difference, Binary(kDivide, Leaf(4), Leaf(5)));
    const Body test = Binary(kLess, Binary(kMinimum, Leaf(6), Leaf(7)), Leaf(8));
    const Body product = Binary(kMultiply, Binary(kAdd, larger, test), Leaf(9));
    return [product](W& w) { ValueWriter::UnaryOpNode(w, kAbsolute, product); };
}

// A Number Array (index 0) over count copies of the tree: the stored file
// and, once read, the array.
std::vector<uint8_t> Trees(uint32_t count)
{
    const Body tree = Tree20();
    W w;
    ValueWriter::NumberArrayNode(w, Leaf(0), count, [&](W& out) {
        for (uint32_t i = 0; i < count; ++i)
            tree(out);
    });
    return w.Finish();
}

gcValNumberArray* ReadTrees(cMemPool& pool, const char* name)
{
    auto* array = static_cast<gcValNumberArray*>(gcValNumberArray::New(&pool, nullptr));
    cFile file;
    uint8_t id[4];
    if (array && file.Open(name) && file.ReadBytes(id, 4) == 4) // the type id, then the class block
    {
        array->Read(file, &pool);
        file.Close(false);
    }
    return array;
}

void BM_ValueTree20(benchmark::State& state)
{
    BenchDisc disc("value-tree", "tree.bin", Trees(1));
    cDynamicMemPool pool("value tree", 1u << 20, 0);
    gcValNumberArray* array = ReadTrees(pool, "tree.bin");
    const gcValue* tree = array->GetElements().GetSize() == 1 ? array->GetElements()[0] : nullptr;

    static const char* const kNames[10] = {"v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9"};
    double v[10];
    mu::Parser parser;
    for (int i = 0; i < 10; ++i)
    {
        v[i] = kLeaves[i];
        parser.DefineVar(kNames[i], &v[i]);
    }
    parser.SetExpr(kExpression);
    const double peerAnswer = parser.Eval();
    if (!tree || static_cast<double>(tree->Evaluate()) != peerAnswer)
    {
        state.SkipWithError("the tree and muParser disagree");
        delete array;
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->Evaluate());
    state.counters["trees_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    constexpr int kRound = 100000;
    SetPeerRatio(
        state, "vs_muparser",
        [&] {
            for (int i = 0; i < kRound; ++i)
                benchmark::DoNotOptimize(tree->Evaluate());
        },
        [&] {
            for (int i = 0; i < kRound; ++i)
                benchmark::DoNotOptimize(parser.Eval());
        });
    delete array;
}
BENCHMARK(BM_ValueTree20);

// 10,000 value nodes (500 trees under one array) read from their file.
void BM_ValueRead(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Trees(500);
    BenchDisc disc("value-read", "trees.bin", bytes);
    cDynamicMemPool pool("value read", 8u << 20, 0);
    for (auto _ : state)
    {
        gcValNumberArray* array = ReadTrees(pool, "trees.bin");
        state.PauseTiming();
        if (!array || array->GetElements().GetSize() != 500)
            state.SkipWithError("the trees did not read");
        delete array;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ValueRead)->Unit(benchmark::kMicrosecond);
} // namespace
