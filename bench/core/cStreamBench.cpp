/*
 * Times a million 32-bit fields written to and read from a bit stream in compact form. Both
 * benchmarks take their values from FieldValue, and the reader's input is written before its timed
 * loop. Reads must use the width and compact flag of the writes, or the fields no longer line up.
 */
#include "core/cInStream.h"
#include "core/cOutStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr int kFields = 1000000;

// A mix of the compact short form (0) and full-width values.
inline unsigned FieldValue(int i)
{
    // Unsigned arithmetic wraps at 32 bits: field 1 is 2654435761, field 2 is 1013904226, field 4
    // is 0.
    return (i % 4 == 0) ? 0u : static_cast<unsigned>(i) * 2654435761u;
}

void BM_cOutStream_WriteCompact(benchmark::State& state)
{
    std::vector<uint8_t> buffer(static_cast<size_t>(kFields) * 5);
    for (auto _ : state)
    {
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        for (int i = 0; i < kFields; ++i)
            out.Write(FieldValue(i), 32, true);
        benchmark::DoNotOptimize(out.bitPos);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFields);
}
BENCHMARK(BM_cOutStream_WriteCompact)->Unit(benchmark::kMillisecond);

void BM_cInStream_ReadCompact(benchmark::State& state)
{
    std::vector<uint8_t> buffer(static_cast<size_t>(kFields) * 5);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    for (int i = 0; i < kFields; ++i)
        out.Write(FieldValue(i), 32, true);
    // The reader gets the length actually written, not the buffer's full five bytes per field.
    const int size = out.NumBytesWritten();
    for (auto _ : state)
    {
        cInStream in(buffer.data(), size);
        unsigned sum = 0;
        for (int i = 0; i < kFields; ++i)
        {
            unsigned v;
            in.Read(v, 32, true);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFields);
}
BENCHMARK(BM_cInStream_ReadCompact)->Unit(benchmark::kMillisecond);
}  // namespace
