#pragma once
// A graphics stand-in set up as the video code runs it: one FIFO that the
// GP reads (linked at start-up), and a separate CPU FIFO that records.
#include "sdk/gx/GX.h"
#include "sdk/gx/GXCommand.h"
#include "sdk/gx/GXHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

class GXFixture : public ::testing::Test
{
protected:
    static constexpr uint32_t kFifoSize = 64 * 1024;

    void SetUp() override
    {
        m_gpMem = Alloc(kFifoSize);
        m_cpuMem = Alloc(kFifoSize);
        GXInit(m_gpMem, kFifoSize);
        GXInitFifoBase(&m_cpu, m_cpuMem, kFifoSize);
        GXSetCPUFifo(&m_cpu);
        m_startVtx = GXHostGetCpuVtxState();
    }

    void TearDown() override
    {
        GXHostReset();
        for (void* p : m_blocks)
            std::free(p);
    }

    uint8_t* Alloc(size_t n)
    {
        void* p = std::aligned_alloc(32, (n + 31) & ~size_t(31));
        std::memset(p, 0xCD, n);
        m_blocks.push_back(p);
        return static_cast<uint8_t*>(p);
    }

    uint8_t* WritePos() const
    {
        void* r;
        void* w;
        GXGetFifoPtrs(&m_cpu, &r, &w);
        return static_cast<uint8_t*>(w);
    }

    // Everything recorded in the CPU FIFO so far, decoded.
    std::vector<GXCall> Recorded(bool expand = false, GXDecodeStatus* status = nullptr)
    {
        std::vector<GXCall> calls;
        const GXDecodeStatus s =
            GXDecodeAll(m_cpuMem, static_cast<size_t>(WritePos() - m_cpuMem), m_startVtx, expand, &calls);
        if (status)
            *status = s;
        else
            EXPECT_EQ(s, GXDecodeStatus::End);
        return calls;
    }

    // Hands the recorded FIFO to the GP, as a flip does.
    void Execute() { GXSetGPFifo(&m_cpu); }

    GXFifoObj m_cpu{};
    uint8_t* m_gpMem = nullptr;
    uint8_t* m_cpuMem = nullptr;
    GXVtxState m_startVtx{};
    std::vector<void*> m_blocks;
};
