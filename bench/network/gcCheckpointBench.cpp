// Replication passes over 4,000 test objects: a checkpoint's save write
// into a 114,688-byte buffer and its save read back (microseconds each way),
// and a network update pass over 4,000 objects of five groups each of which
// 90% are unchanged (passes a second, bits written per object).
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/save/gcReplicationVisitor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr int kObjects = 4000;
constexpr int kCheckpointBytes = 114688;
constexpr int kGroups = 5;

// A replicated object as the game's are: one group of a position, a
// heading, a state word and a flag.
struct SavedObject
{
    gcReplicationGroup group;
    float position[3] = {};
    float heading = 0.0f;
    unsigned state = 0;
    bool active = false;

    void Replicate(gcReplicationVisitor& visitor)
    {
        if (visitor.IsWriteOp())
        {
            if (cOutStream* out = visitor.BeginWrite(&group, 1))
            {
                for (float p : position)
                    out->Write(p, true);
                out->Write(heading, 12, 8, true);
                out->Write(state, 32, true);
                out->Write(active);
                visitor.EndWrite();
            }
        }
        else if (cInStream* in = visitor.BeginRead(&group))
        {
            for (float& p : position)
                in->Read(p, true);
            in->Read(heading, 12, 8, true);
            in->Read(state, 32, true);
            in->Read(active);
            visitor.EndRead();
        }
    }
};

std::vector<SavedObject> MakeSavedObjects()
{
    std::vector<SavedObject> objects(kObjects);
    for (int i = 0; i < kObjects; ++i)
    {
        objects[i].position[0] = static_cast<float>(i) * 0.25f;
        objects[i].position[1] = 3.5f;
        objects[i].position[2] = -static_cast<float>(i % 97);
        objects[i].heading = static_cast<float>(i % 360);
        objects[i].state = static_cast<unsigned>(i * 2654435761u);
        objects[i].active = (i & 1) != 0;
    }
    return objects;
}

// Arg 0: capture (save write), 1: restore (save read).
void BM_CheckpointCaptureRestore(benchmark::State& state)
{
    std::vector<SavedObject> objects = MakeSavedObjects();
    std::vector<uint8_t> buffer(kCheckpointBytes);
    int bits = 0;
    {
        cOutStream out(buffer.data(), kCheckpointBytes);
        out.fullFloats = true;
        gcReplicationVisitor write(gcReplicationVisitor::kMemCardWrite, &out);
        for (SavedObject& object : objects)
            object.Replicate(write);
        bits = out.GetCurrentOffset();
        if (out.HasBufferOverflowed())
        {
            state.SkipWithError("the objects do not fit the checkpoint");
            return;
        }
    }
    const bool restore = state.range(0) == 1;
    for (auto _ : state)
    {
        if (restore)
        {
            cInStream in(buffer.data(), kCheckpointBytes);
            in.fullFloats = true;
            gcReplicationVisitor read(gcReplicationVisitor::kMemCardRead, &in);
            for (SavedObject& object : objects)
                object.Replicate(read);
            benchmark::DoNotOptimize(in.GetCurrentOffset());
        }
        else
        {
            cOutStream out(buffer.data(), kCheckpointBytes);
            out.fullFloats = true;
            gcReplicationVisitor write(gcReplicationVisitor::kMemCardWrite, &out);
            for (SavedObject& object : objects)
                object.Replicate(write);
            benchmark::DoNotOptimize(out.GetCurrentOffset());
        }
        benchmark::ClobberMemory();
    }
    state.counters["checkpoint_bytes"] = static_cast<double>((bits + 7) / 8);
    state.SetLabel(restore ? "restore" : "capture");
}
BENCHMARK(BM_CheckpointCaptureRestore)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An object of five groups of one 32-bit value each, intervals 1 to 50.
struct NetObject
{
    gcReplicationGroup groups[kGroups];
    unsigned values[kGroups] = {};

    void Replicate(gcReplicationVisitor& visitor)
    {
        static constexpr int kIntervals[kGroups] = {1, 1, 25, 30, 50};
        for (int g = 0; g < kGroups; ++g)
        {
            if (cOutStream* out = visitor.BeginWrite(&groups[g], kIntervals[g]))
            {
                out->Write(values[g], 32, true);
                visitor.EndWrite();
            }
        }
    }
};

void BM_ReplicationUpdatePass(benchmark::State& state)
{
    std::vector<NetObject> objects(kObjects);
    for (int i = 0; i < kObjects; ++i)
        for (int g = 0; g < kGroups; ++g)
            objects[i].values[g] = static_cast<unsigned>(i * 31 + g);
    // Large enough for every group of every object.
    std::vector<uint8_t> buffer(kObjects * kGroups * 8);
    const uint16_t savedCount = gcReplicationGroup::s_nUpdateCount;
    int pass = 0;
    int64_t bits = 0;
    auto run = [&] {
        gcReplicationGroup::AdvanceUpdateCount();
        // A tenth of the objects change each pass.
        for (int i = pass % 10; i < kObjects; i += 10)
            ++objects[i].values[i % kGroups];
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        gcReplicationVisitor update(gcReplicationVisitor::kUpdateWrite, &out);
        update.SetNetConnection(1);
        update.SetFullReplication(false);
        for (NetObject& object : objects)
            object.Replicate(update);
        ++pass;
        return out.GetCurrentOffset();
    };
    // Settle: the first passes send everything, then the repeats end.
    for (int i = 0; i < 60; ++i)
        run();
    int64_t passes = 0;
    for (auto _ : state)
    {
        bits += run();
        ++passes;
    }
    gcReplicationGroup::s_nUpdateCount = savedCount;
    state.SetItemsProcessed(passes);
    state.counters["bits_per_object"] =
        passes > 0 ? static_cast<double>(bits) / static_cast<double>(passes * kObjects) : 0.0;
}
BENCHMARK(BM_ReplicationUpdatePass)->Unit(benchmark::kMicrosecond);
} // namespace
