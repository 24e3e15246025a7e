// Cinematic playback as the map's frame runs it: 128 instances of a
// cinematic of 1,000 timed events (empty action lists, one every 10 ticks)
// copied into the frame's snapshot and stepped by a 60 Hz frame; each
// instance that ends is freed after the pass and a new one takes its place.
// And reading that cinematic from its object file.
#include "bench/BenchDisc.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcCinematicInstance.h"
#include "tools/objectfile/CinematicFiles.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kEvents = 1000;
constexpr int kInstances = 128;
constexpr int kEventSpacing = 10;
constexpr int kFrameStep = 10;

std::vector<uint8_t> CinematicFile()
{
    CinematicWriter::Cinematic c;
    for (int i = 0; i < kEvents; ++i)
    {
        CinematicWriter::Event e;
        e.label = "cue";
        e.time = i * kEventSpacing;
        c.events.push_back(e);
    }
    ObjectFileWriter w;
    CinematicWriter::CinematicBlock(w, c);
    return w.Finish();
}

const std::vector<uint8_t>& Bytes()
{
    static const std::vector<uint8_t> bytes = CinematicFile();
    return bytes;
}

bool ReadCinematic(gcCinematic& cinematic, cMemPool& pool)
{
    cFile file;
    return file.Open("cinematic.cin") && cinematic.Read(file, &pool) && cinematic.GetNumEvents() == kEvents;
}

BenchDisc& Disc()
{
    static BenchDisc disc("bench-cinematic", "cinematic.cin", Bytes());
    // Another benchmark's disc may have been installed since.
    DVDHostSetRoot(disc.root.c_str());
    return disc;
}

void BM_CinematicInstances(benchmark::State& state)
{
    Disc();
    cDynamicMemPool pool("cinematic bench", 8u << 20, 0);
    cDynamicMemPool instances("cinematic bench instances", 1u << 20, 0);
    auto* cinematic = static_cast<gcCinematic*>(gcCinematic::New(&pool, nullptr));
    if (!ReadCinematic(*cinematic, pool))
    {
        state.SkipWithError("the cinematic did not read");
        delete cinematic;
        return;
    }
    const auto play = [&] {
        auto* instance = cPoolNew<gcCinematicInstance>(&instances, cinematic);
        if (instance)
            instance->Play(cHandle(), 1.0f);
        return instance;
    };
    // Spread over the cinematic, so instances end on different frames.
    for (int i = 0; i < kInstances; ++i)
        if (gcCinematicInstance* instance = play())
            instance->Update(i * (kEvents * kEventSpacing / kInstances));
    std::vector<gcCinematicInstance*> snapshot;
    snapshot.reserve(2 * kInstances);
    int64_t ended = 0;
    for (auto _ : state)
    {
        gcCinematicInstance::UpdateActive(kFrameStep, snapshot);
        while (gcCinematicInstance* dead = gcCinematicInstance::s_pFirstDestroy)
        {
            delete dead;
            ++ended;
            play();
        }
    }
    state.counters["ended"] = static_cast<double>(ended);
    delete cinematic;
}
BENCHMARK(BM_CinematicInstances)->Unit(benchmark::kMicrosecond);

void BM_CinematicRead(benchmark::State& state)
{
    Disc();
    cDynamicMemPool pool("cinematic read bench", 8u << 20, 0);
    auto* cinematic = static_cast<gcCinematic*>(gcCinematic::New(&pool, nullptr));
    for (auto _ : state)
    {
        if (!ReadCinematic(*cinematic, pool))
        {
            state.SkipWithError("the cinematic did not read");
            break;
        }
    }
    delete cinematic;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Bytes().size()));
}
BENCHMARK(BM_CinematicRead)->Unit(benchmark::kMicrosecond);
} // namespace
