// The system font's frame: a two-line disc-error message printed centred,
// as the disc-error screen does once a frame.
#include "engine/platform/wii/eROMFont.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eDrawContext.h"
#include "sdk/gx/GX.h"
#include "sdk/gx/GXHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
void BM_ROMFontPrint(benchmark::State& state)
{
    constexpr uint32_t kFifoSize = 256 * 1024;
    uint8_t* gp = static_cast<uint8_t*>(std::aligned_alloc(32, kFifoSize));
    uint8_t* cpu = static_cast<uint8_t*>(std::aligned_alloc(32, kFifoSize));
    GXInit(gp, kFifoSize);
    // GXInit attaches the first buffer to both CPU and GP; giving the CPU this second one keeps
    // the printed commands out of the buffer the GP reads.
    GXFifoObj fifo{};
    GXInitFifoBase(&fifo, cpu, kFifoSize);
    GXSetCPUFifo(&fifo);
    eVideoPlatform::ConfigureVertexFormats();
    eDrawContext dc;
    eVideoPlatform::ResetState(dc);
    // No return is needed on failure: after SkipWithError the timed loop runs zero times and
    // control falls through to the cleanup.
    if (!eROMFont::Initialize())
        state.SkipWithError("no font");
    for (auto _ : state)
    {
        // Rewinds the read and write pointers to the base, so commands don't pile up across
        // iterations in the 256 KB buffer.
        GXInitFifoPtrs(&fifo, cpu, cpu);
        eROMFont::Print(dc, "%s\n%s", "The disc could not be read.", "Please refer to the console's manual.");
    }
    state.SetItemsProcessed(state.iterations());
    eROMFont::Uninitialize();
    GXHostReset();
    std::free(gp);
    std::free(cpu);
}
BENCHMARK(BM_ROMFontPrint);
} // namespace
