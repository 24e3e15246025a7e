// Running events and moving frame data through bit streams.
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "game/script/gcEvent.h"
#include "math/mOCS.h"
#include "tests/support/TestScript.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
using namespace ScriptBuild;

constexpr int kApplies = 1000000;
constexpr int kLoopPasses = 10000;
constexpr int kRoundTrips = 100000;

// A million runs of an event of ten actions (eight record, a commented-out
// one, a return).
void BM_gcEvent_Apply(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 256 * 1024, 0);
    cMemPool* p = &pool;
    gcEvent* event = Event(p, {Record(p, 1), Record(p, 2), Record(p, 3), Record(p, 4), Off(Record(p, 5)),
                               Record(p, 6), Record(p, 7), Record(p, 8), Record(p, 9), Return(p, 1.5f)});
    const gcEventParams params;
    gcEventStackData data;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kApplies; ++i)
        {
            cTestRecordAction::ClearLog();
            sum += event->Apply(params, data);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kApplies);
    delete event;
}
BENCHMARK(BM_gcEvent_Apply)->Unit(benchmark::kMillisecond);

// One run of a loop of 10,000 passes over a body of two actions, one of
// them a continue.
void BM_gcEvent_LoopPasses(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 256 * 1024, 0);
    cMemPool* p = &pool;
    gcEvent* event = Event(p, {Loop(p, kLoopPasses, {Record(p, 1), Continue(p), Record(p, 2)})});
    const gcEventParams params;
    gcEventStackData data;
    for (auto _ : state)
    {
        cTestRecordAction::ClearLog();
        benchmark::DoNotOptimize(event->Apply(params, data));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLoopPasses);
    delete event;
}
BENCHMARK(BM_gcEvent_LoopPasses)->Unit(benchmark::kMicrosecond);

// 100,000 round trips of parameters with a transform and a short text,
// and of stack data, through a bit stream.
void BM_gcEventParams_RoundTrip(benchmark::State& state)
{
    mOCS transform;
    transform.basis.SetHPR(30.0f, 10.0f, -5.0f);
    transform.position.Set(120.5f, -33.25f, 4.0f);
    char16_t text[] = u"Checkpoint";
    gcEventParams sent(nullptr, nullptr, &transform);
    sent.m_pText = text;
    const gcEventStackData sentData(1.0f, 0.0f, 2.5f, -7.0f);
    uint8_t buffer[256];
    mOCS arrived;
    char16_t arrivedText[gcEventParams::kTextCapacity];
    for (auto _ : state)
    {
        for (int i = 0; i < kRoundTrips; ++i)
        {
            cOutStream out(buffer, sizeof buffer);
            sent.Write(out);
            sentData.Write(out);
            cInStream in(buffer, out.NumBytesWritten());
            gcEventParams params;
            params.m_pTransform = &arrived;
            params.m_pText = arrivedText;
            params.Read(in);
            gcEventStackData data;
            data.Read(in);
            benchmark::DoNotOptimize(data.m_fArguments[2]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRoundTrips);
}
BENCHMARK(BM_gcEventParams_RoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
