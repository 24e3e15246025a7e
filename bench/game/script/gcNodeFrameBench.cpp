// Reading, copying, walking and destroying stored scripts through the node
// frame, and looking types up by id.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "core/cType.h"
#include "bench/BenchDisc.h"
#include "tests/support/NodeFrameFileWriter.h"
#include "tests/support/TestNodeFrame.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using NodeFrameWriter::FrameAction;
using W = ObjectFileWriter;

// A leaf action of a typical script: an owned operand, a number operand and
// four arguments.
FrameAction Leaf(int32_t op)
{
    FrameAction a;
    a.op = op;
    a.owned = [](W& w) { NodeFrameWriter::LogValue(w, 1); };
    a.value = [](W& w) { NodeFrameWriter::LogValue(w, 2); };
    // The count and the callback are set apart, so they must agree: the loop below writes exactly
    // four values, tagged 10 to 13.
    a.arrayCount = 4;
    a.array = [](W& w) {
        for (int i = 0; i < 4; ++i)
            NodeFrameWriter::LogValue(w, 10 + i);
    };
    return a;
}

// One top-level action: a list of 4 actions, each holding a list of 4 leaves
// (lists three deep).
void Branch(W& w)
{
    // Starting from a leaf gives the list nodes the same operands and arguments as the leaves. A
    // leaf is 1 + 1 + 1 + 4 = 7 nodes, a middle action 7 + 4 * 7 = 35, and the whole branch 7 + 4
    // * 35 = 147.
    FrameAction top = Leaf(1);
    top.listCount = 4;
    top.list = [](W& l1) {
        for (int i = 0; i < 4; ++i)
        {
            FrameAction middle = Leaf(2);
            middle.listCount = 4;
            middle.list = [](W& l2) {
                for (int k = 0; k < 4; ++k)
                    NodeFrameWriter::FrameActionNode(l2, Leaf(3));
            };
            NodeFrameWriter::FrameActionNode(l1, middle);
        }
    };
    NodeFrameWriter::FrameActionNode(w, top);
}

// The script: one block holding a list of top-level actions, about 1 MB.
std::vector<uint8_t> Script(int& branches)
{
    // One branch is written on its own first to learn its size. The division rounds down, so the
    // branches together stay within 1 MiB.
    W one = W::Raw();
    Branch(one);
    const size_t perBranch = one.Size();
    branches = static_cast<int>((1u << 20) / perBranch);
    W w;
    w.BeginBlock(1);
    // The count given here must match the number of branches the callback writes.
    ScriptWriter::List(w, static_cast<uint32_t>(branches), [&](W& out) {
        for (int i = 0; i < branches; ++i)
            Branch(out);
    });
    w.EndBlock();
    return w.Finish();
}

// Nodes and pool allocations (objects, element tables, texts) of a tree.
void Count(const cBase* node, int64_t& nodes, int64_t& allocations)
{
    // An operand that is not set adds neither a node nor an allocation.
    if (!node)
        return;
    ++nodes;
    ++allocations;
    // Other node types count as one node with one allocation; only frame actions have children to
    // follow, and the cast below relies on this test.
    if (!node->IsA(cTestFrameAction::Type()))
        return;
    const auto* a = static_cast<const cTestFrameAction*>(node);
    Count(a->owned.Get(), nodes, allocations);
    Count(a->value.GetValue(), nodes, allocations);
    // Each comparison adds 0 or 1, so an empty list or array counts no table. Without texts a
    // branch has 147 objects and 26 tables, about 1.18 allocations a node.
    allocations += (a->list.GetSize() > 0) + (a->array.GetSize() > 0) + (a->text.Get() != nullptr);
    for (int i = 0; i < a->list.GetSize(); ++i)
        Count(a->list[i], nodes, allocations);
    for (int i = 0; i < a->array.GetSize(); ++i)
        Count(a->array[i], nodes, allocations);
}

cTestFrameAction* ReadScript(cMemPool& pool)
{
    // The holder is not part of the stored script; it only gives the top-level list an owner. The
    // caller must delete it, also when the file does not open and the list stays empty.
    auto* holder = static_cast<cTestFrameAction*>(cTestFrameAction::New(&pool, nullptr));
    cFile file;
    if (!file.Open("script.bin"))
        return holder;
    {
        // The inner scope ends the block's life before the file it was built on is closed.
        cReadBlock block(file, 0, false);
        holder->list.Read(block);
    }
    file.Close(false);
    return holder;
}

// The 1 MB script read whole (file opened, every node made and read).
void BM_ScriptRead_TypicalScript(benchmark::State& state)
{
    int branches = 0;
    const std::vector<uint8_t> bytes = Script(branches);
    BenchDisc disc("script-bench", "script.bin", bytes);
    cDynamicMemPool pool("script bench", 64u << 20, 0);
    int64_t nodes = 0;
    int64_t allocations = 0;
    for (auto _ : state)
    {
        cTestFrameAction* holder = ReadScript(pool);
        state.PauseTiming();
        // Every pass reads the same bytes, so one count is enough. It runs with the timer paused
        // and leaves out the holder.
        if (nodes == 0)
        {
            for (int i = 0; i < holder->list.GetSize(); ++i)
                Count(holder->list[i], nodes, allocations);
            allocations += 1; // the top list's table
        }
        // Deleting the tree in each pass means the pool has to hold only one at a time.
        delete holder;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["nodes"] = static_cast<double>(nodes);
    // The test avoids dividing by zero when no node was read.
    state.counters["allocs_per_node"] = nodes ? static_cast<double>(allocations) / static_cast<double>(nodes) : 0.0;
}
BENCHMARK(BM_ScriptRead_TypicalScript)->Unit(benchmark::kMillisecond);

// A tree of about 10^4 nodes: copied into another pool, walked, destroyed.
struct Tree
{
    Tree()
    {
        W w;
        w.BeginBlock(1);
        // 68 branches of 147 nodes make 9,996 nodes.
        ScriptWriter::List(w, kBranches, [](W& out) {
            for (uint32_t i = 0; i < kBranches; ++i)
                Branch(out);
        });
        w.EndBlock();
        disc = std::make_unique<BenchDisc>("script-tree", "script.bin", w.Finish());
        holder = ReadScript(pool);
    }
    // The destructor body runs before the members are destroyed, so the tree goes while its pool
    // still exists.
    ~Tree() { delete holder; }
    // 147 nodes a branch.
    static constexpr uint32_t kBranches = 68;
    std::unique_ptr<BenchDisc> disc;
    cDynamicMemPool pool{"tree", 16u << 20, 0};
    cTestFrameAction* holder = nullptr;
};

void BM_ScriptTree_Copy(benchmark::State& state)
{
    Tree tree;
    cDynamicMemPool copies("copies", 16u << 20, 0);
    for (auto _ : state)
    {
        cBase* copy = tree.holder->Copy(&copies, nullptr);
        // Only the copying is timed; the copy is deleted off the clock before the next one is
        // made.
        state.PauseTiming();
        delete copy;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScriptTree_Copy)->Unit(benchmark::kMicrosecond);

void BM_ScriptTree_Walk(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state)
    {
        int visits = 0;
        // The callback captures nothing, so the tally reaches it through the user pointer.
        tree.holder->VisitReferences(0x40000, nullptr, [](cBase*, cBase*, void* user) { ++*static_cast<int*>(user); },
                                     &visits, 0);
        benchmark::DoNotOptimize(visits);
    }
}
BENCHMARK(BM_ScriptTree_Walk)->Unit(benchmark::kMicrosecond);

void BM_ScriptTree_Destroy(benchmark::State& state)
{
    Tree tree;
    cDynamicMemPool copies("copies", 16u << 20, 0);
    for (auto _ : state)
    {
        // The reverse of the copy benchmark: the copy is made off the clock and its deletion is
        // timed. The source tree stays whole for the next pass.
        state.PauseTiming();
        cBase* copy = tree.holder->Copy(&copies, nullptr);
        state.ResumeTiming();
        delete copy;
    }
}
BENCHMARK(BM_ScriptTree_Destroy)->Unit(benchmark::kMicrosecond);

// 10^6 look-ups of the ids a script names.
void BM_TypeLookup(benchmark::State& state)
{
    // The mask 7 in the loop needs exactly eight entries here; look-up 9, for example, takes
    // ids[1]. Each id is looked up 125,000 times a pass.
    const unsigned ids[] = {kTestFrameActionId, kTestLogValueId, 0x71, 0x1DF, 0x1E0, 0x6B, 0x69, 0x7E5EFFF0};
    constexpr int kLookups = 1000000;
    for (auto _ : state)
    {
        const cType* last = nullptr;
        for (int i = 0; i < kLookups; ++i)
            last = cType::GetTypeFromId(ids[i & 7]);
        benchmark::DoNotOptimize(last);
    }
    // Counts look-ups instead of passes, so the reported rate is look-ups per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLookups);
}
BENCHMARK(BM_TypeLookup)->Unit(benchmark::kMillisecond);
} // namespace
