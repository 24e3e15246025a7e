// BM_RigidBodyRecords: the rigid-body controller's movement records on the
// real simulated controller of a one-box entity. Per iteration 1,000
// records written by one entity into a stream, then 1,000 read by another
// (whose body stands where the writer's does, so each network record takes
// the spring correction). Arg 0: the network record, 1: the save record.
// Counters: write_ns and read_ns per record (wall clock), write_cpu_ns and
// read_cpu_ns (the thread's CPU time), bits per record.
#include "bench/ThreadCpuTime.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "tests/game/entity/RigidBodyEntityScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
constexpr int kRecords = 1000;

class RecordScene : public RigidBodyEntityScene
{
public:
    RecordScene()
    {
        if (!started)
            return;
        AddBox("box", 0);
        AddConfig("box");
        writer = NewEntity(mVec3(0.0f, 0.0f, 5.0f), mVec3(30.0f, 0.0f, 0.0f));
        reader = NewEntity(mVec3(0.0f, 0.0f, 5.0f));
        ready = PhysicsOf(writer) && PhysicsOf(reader) && PhysicsOf(writer)->IsActivated() &&
                PhysicsOf(reader)->IsActivated();
        if (ready)
            PhysicsOf(writer)->ForceSleepState(false, true);
    }
    gcEntity* writer = nullptr;
    gcEntity* reader = nullptr;
    bool ready = false;
};

void BM_RigidBodyRecords(benchmark::State& state)
{
    const bool save = state.range(0) != 0;
    RecordScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the rigid-body entities were not built");
        return;
    }
    gcRigidBodyController* writer = RigidBodyEntityScene::RigidOf(scene.writer);
    gcRigidBodyController* reader = RigidBodyEntityScene::RigidOf(scene.reader);
    std::vector<uint8_t> bytes(static_cast<size_t>(kRecords) * 256);
    using Clock = std::chrono::steady_clock;
    double writeSeconds = 0.0, readSeconds = 0.0, writeCpu = 0.0, readCpu = 0.0;
    int bits = 0;
    for (auto _ : state)
    {
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        const double cpuStart = ThreadCpuSeconds();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kRecords; ++i)
            writer->WriteMovement(out, save, !save, false);
        const Clock::time_point written = Clock::now();
        const double cpuWritten = ThreadCpuSeconds();
        cInStream in(bytes.data(), out.NumBytesWritten());
        for (int i = 0; i < kRecords; ++i)
            reader->ReadMovement(in, save, !save, false);
        const Clock::time_point read = Clock::now();
        const double cpuRead = ThreadCpuSeconds();
        writeCpu += cpuWritten - cpuStart;
        readCpu += cpuRead - cpuWritten;
        writeSeconds += std::chrono::duration<double>(written - start).count();
        readSeconds += std::chrono::duration<double>(read - written).count();
        bits = out.GetCurrentOffset();
        if (out.HasBufferOverflowed() || in.HasOverrun())
        {
            state.SkipWithError("the records did not fit or did not read back");
            return;
        }
    }
    const double records = static_cast<double>(state.iterations()) * kRecords;
    state.counters["write_ns"] = benchmark::Counter(writeSeconds * 1e9 / records);
    state.counters["read_ns"] = benchmark::Counter(readSeconds * 1e9 / records);
    state.counters["write_cpu_ns"] = benchmark::Counter(writeCpu * 1e9 / records);
    state.counters["read_cpu_ns"] = benchmark::Counter(readCpu * 1e9 / records);
    state.counters["bits"] = benchmark::Counter(static_cast<double>(bits) / kRecords);
    state.SetItemsProcessed(static_cast<int64_t>(records));
}
BENCHMARK(BM_RigidBodyRecords)->ArgName("save")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
