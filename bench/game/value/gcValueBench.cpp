// Evaluating and reading trees of script values. The evaluated tree is
// measured beside muParser evaluating the same expression (compiled once)
// in the same run: only operations both have built in, none that may skip
// an operand, leaves read from memory on both sides (numbers stored in the
// nodes, or the running event's arguments and return slots).
#include "bench/BenchDisc.h"
#include "bench/PeerRatio.h"
#include "bench/ThreadCpuTime.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/value/gcValNumberArray.h"
#include "tools/objectfile/ValueFiles.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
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
// Leaf i as a slot of the running event: arguments 0-5, then return slots.
Body FrameLeaf(int i)
{
    return [i](W& w) {
        if (i < gcEventStackData::kNumArguments)
            ValueWriter::EventVarNode(w, 0, i);
        else
            ValueWriter::EventVarNode(w, 1, i - gcEventStackData::kNumArguments);
    };
}
// The stack data whose slots hold the leaves FrameLeaf names.
gcEventStackData FrameLeaves()
{
    gcEventStackData data;
    for (int i = 0; i < 10; ++i)
    {
        float& slot = i < gcEventStackData::kNumArguments ? data.m_fArguments[i]
                                                          : data.m_fLocals[i - gcEventStackData::kNumArguments];
        slot = static_cast<float>(kLeaves[i]);
    }
    return data;
}
Body Binary(uint32_t op, Body a, Body b)
{
    return [=](W& w) { ValueWriter::BinaryOpNode(w, op, a, b); };
}

// The expression above as ten operator nodes over ten leaves.
Body Tree20(Body (*leaf)(int) = &Leaf)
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
    const Body difference = Binary(kSubtract, Binary(kAdd, leaf(0), leaf(1)), Binary(kMultiply, leaf(2), leaf(3)));
    const Body larger = Binary(kMaximum, difference, Binary(kDivide, leaf(4), leaf(5)));
    const Body test = Binary(kLess, Binary(kMinimum, leaf(6), leaf(7)), leaf(8));
    const Body product = Binary(kMultiply, Binary(kAdd, larger, test), leaf(9));
    return [product](W& w) { ValueWriter::UnaryOpNode(w, kAbsolute, product); };
}

// A Number Array (index 0) over count copies of the tree: the stored file
// and, once read, the array.
std::vector<uint8_t> Trees(uint32_t count, Body (*leaf)(int) = &Leaf)
{
    const Body tree = Tree20(leaf);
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

// Times the single tree of the file beside muParser on the same expression
// and leaf values; the answers must agree first. The pair does the same
// work: muParser's variables are bound to doubles holding the numbers the
// tree's leaves hold (stored in its nodes, or in the event's slots), and
// each iteration evaluates the whole expression on both sides (muParser
// runs the bytecode of its one compile, ours walks the tree).
void TreeBesideMuParser(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    BenchDisc disc("value-tree", "tree.bin", bytes);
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
    const auto ours = [&] {
        for (int i = 0; i < kRound; ++i)
            benchmark::DoNotOptimize(tree->Evaluate());
    };
    const auto peer = [&] {
        for (int i = 0; i < kRound; ++i)
            benchmark::DoNotOptimize(parser.Eval());
    };
    SetPeerRatio(state, "vs_muparser", ours, peer);
    SetCpuPeerRatio(state, "vs_muparser_cpu", ours, peer);
    delete array;
}

void BM_ValueTree20(benchmark::State& state)
{
    TreeBesideMuParser(state, Trees(1));
}
BENCHMARK(BM_ValueTree20);

// The same tree over the running event's arguments and return slots (the
// common script shape), evaluated inside the event's frame.
void BM_ValueTree20Frame(benchmark::State& state)
{
    gcEvent event;
    gcEventParams params;
    gcEventStackData data = FrameLeaves();
    gcEvent::gcStack frame(&event, params, data);
    TreeBesideMuParser(state, Trees(1, &FrameLeaf));
}
BENCHMARK(BM_ValueTree20Frame);

// Leaf i of entity e: the shared leaves moved by a small whole number per
// entity, the divisor kept at 2, so every result stays exact in floats and
// doubles and both sides must give the same answer.
double EntityLeaf(int e, int i)
{
    return kLeaves[i] + (i == 5 ? 0 : e % 16);
}

// N entities, each with its own tree over its own event's slots, evaluated
// once a frame in that event's frame (pushed for the entity, then popped).
// The peer: one muParser expression per entity, compiled once, its
// variables bound to the entity's numbers, evaluated once a frame.
void BM_ValueTreeEntities(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BenchDisc disc("value-entities", "trees.bin", Trees(static_cast<uint32_t>(count), &FrameLeaf));
    cDynamicMemPool pool("value entities", 64u << 20, 0);
    gcValNumberArray* array = ReadTrees(pool, "trees.bin");
    if (!array || array->GetElements().GetSize() != count)
    {
        state.SkipWithError("the trees did not read");
        delete array;
        return;
    }
    const cBaseArrayT<gcValue>& trees = array->GetElements();

    static const char* const kNames[10] = {"v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9"};
    std::vector<gcEventStackData> slots(static_cast<size_t>(count));
    std::vector<double> numbers(static_cast<size_t>(count) * 10);
    std::vector<std::unique_ptr<mu::Parser>> parsers;
    parsers.reserve(static_cast<size_t>(count));
    gcEvent event;
    gcEventParams params;
    for (int e = 0; e < count; ++e)
    {
        gcEventStackData& data = slots[static_cast<size_t>(e)];
        auto parser = std::make_unique<mu::Parser>();
        for (int i = 0; i < 10; ++i)
        {
            double& number = numbers[static_cast<size_t>(e) * 10 + static_cast<size_t>(i)];
            number = EntityLeaf(e, i);
            float& slot = i < gcEventStackData::kNumArguments ? data.m_fArguments[i]
                                                              : data.m_fLocals[i - gcEventStackData::kNumArguments];
            slot = static_cast<float>(number);
            parser->DefineVar(kNames[i], &number);
        }
        parser->SetExpr(kExpression);
        gcEvent::gcStack frame(&event, params, data);
        if (static_cast<double>(trees[e]->Evaluate()) != parser->Eval())
        {
            state.SkipWithError("the tree and muParser disagree");
            delete array;
            return;
        }
        parsers.push_back(std::move(parser));
    }

    const auto oursFrame = [&] {
        float sum = 0.0f;
        for (int e = 0; e < count; ++e)
        {
            gcEvent::gcStack frame(&event, params, slots[static_cast<size_t>(e)]);
            sum += trees[e]->Evaluate();
        }
        benchmark::DoNotOptimize(sum);
    };
    const auto peerFrame = [&] {
        double sum = 0.0;
        for (const std::unique_ptr<mu::Parser>& parser : parsers)
            sum += parser->Eval();
        benchmark::DoNotOptimize(sum);
    };
    for (auto _ : state)
        oursFrame();
    state.counters["entity"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    // The ratio and the peer's own figures from rounds of about 400,000
    // entities each.
    const int frames = std::max(1, 400000 / count);
    const auto ours = [&] {
        for (int f = 0; f < frames; ++f)
            oursFrame();
    };
    const auto peer = [&] {
        for (int f = 0; f < frames; ++f)
            peerFrame();
    };
    std::vector<double> peerCpu;
    for (int round = 0; round < 7; ++round)
        peerCpu.push_back(BenchTime(peer).cpu / frames);
    const double peerFrameSeconds = MedianOf(peerCpu);
    state.counters["peer_frame_us"] = peerFrameSeconds * 1e6;
    state.counters["peer_entity_ns"] = peerFrameSeconds * 1e9 / count;
    SetPeerRatio(state, "vs_muparser", ours, peer);
    delete array;
}
BENCHMARK(BM_ValueTreeEntities)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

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
