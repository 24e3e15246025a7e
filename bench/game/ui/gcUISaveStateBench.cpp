// The user interface's save state.
//   BM_UISaveRestore: 200 top-level dialogs of 200 widgets each on the
//   full-screen layer saved (structure pass, state pass, the layer's record)
//   and restored from the same stream (the structure pass closes and
//   rebuilds every dialog). "bytes" is the size of the save.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/ui/gcUI.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/support/UISaveScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
void BM_UISaveRestore(benchmark::State& state)
{
    UISaveScene scene(UISaveScene::kGrid, 200, 199);
    scene.Build();
    gcUI& ui = scene.Fullscreen();
    std::vector<uint8_t> buffer(32u << 20);
    int bytes = 0;
    for (auto _ : state)
    {
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
        ui.MemoryCardReplicateDynamic(writer, 0);
        ui.MemoryCardReplicateDynamic(writer, 1);
        ui.Write(out);
        bytes = out.NumBytesWritten();
        cInStream in(buffer.data(), bytes);
        gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
        const bool ok = ui.MemoryCardReplicateDynamic(reader, 0) && ui.MemoryCardReplicateDynamic(reader, 1) &&
                        ui.Read(in);
        if (!ok || out.HasBufferOverflowed())
        {
            state.SkipWithError("the save did not restore");
            break;
        }
        benchmark::DoNotOptimize(ui.GetFirstDialog());
    }
    state.counters["bytes"] = bytes;
}
BENCHMARK(BM_UISaveRestore)->Unit(benchmark::kMillisecond);
} // namespace
