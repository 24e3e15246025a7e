/*
 * Holds two buffers for its lifetime, one given to GXInit and one made the CPU FIFO; Rewind before
 * a frame and Used after it give the bytes that frame wrote.
 */
#pragma once
// A CPU FIFO large enough for a frame, recorded and never executed: the
// graphics stand-in as the drawing benchmarks run it.
#include "engine/platform/wii/eVideoPlatform.h"
#include "sdk/gx/GX.h"
#include "sdk/gx/GXHost.h"

#include <cstdint>
#include <cstdlib>

struct GXBenchRecording
{
    explicit GXBenchRecording(uint32_t size) : size(size)
    {
        gp = static_cast<uint8_t*>(std::aligned_alloc(32, kGpSize));
        // The size must be a multiple of the 32-byte alignment.
        cpu = static_cast<uint8_t*>(std::aligned_alloc(32, size));
        GXInit(gp, kGpSize);
        GXInitFifoBase(&fifo, cpu, size);
        GXSetCPUFifo(&fifo);
        eVideoPlatform::ConfigureVertexFormats();
    }
    ~GXBenchRecording()
    {
        // Reset comes first, while the buffers handed to GX are still allocated.
        GXHostReset();
        std::free(gp);
        std::free(cpu);
    }
    GXBenchRecording(const GXBenchRecording&) = delete;
    GXBenchRecording& operator=(const GXBenchRecording&) = delete;

    // Read and write pointers both return to the start, so later commands overwrite earlier ones.
    void Rewind() { GXInitFifoPtrs(&fifo, cpu, cpu); }
    size_t Used() const
    {
        void* r = nullptr;
        void* w = nullptr;
        GXGetFifoPtrs(&fifo, &r, &w);
        return static_cast<size_t>(static_cast<uint8_t*>(w) - cpu);
    }

    static constexpr uint32_t kGpSize = 64 * 1024;
    uint32_t size;
    uint8_t* gp;
    uint8_t* cpu;
    GXFifoObj fifo{};
};
