/*
 * Measures how fast cCRC::Calc runs over one megabyte of fixed pseudo-random bytes, beside zlib's
 * and libdeflate's CRC-32 of the same buffer. Every benchmark fetches the shared buffer before its
 * loop, so filling it is never timed. The cCRC benchmarks then time Calc against a peer in
 * alternating rounds and store the ratio as a counter. Results go to DoNotOptimize so the calls
 * are not dropped; they are not compared with each other.
 */
#include "bench/PeerRatio.h"
#include "core/cCRC.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

namespace
{
const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(1 << 20);
        std::mt19937 rng(7);
        for (uint8_t& b : d)
            b = static_cast<uint8_t>(rng());
        return d;
    }();
    return data;
}

void BM_cCRC_Calc(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data();
    // Calc counts in bits: 1048576 bytes give 8388608, well inside an int.
    const int bits = static_cast<int>(data.size()) * 8;
    for (auto _ : state)
        benchmark::DoNotOptimize(cCRC::Calc(data.data(), 0, bits, 0xFFFFFFFFu));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
    const auto ours = [&] { benchmark::DoNotOptimize(cCRC::Calc(data.data(), 0, bits, 0xFFFFFFFFu)); };
    // zlib takes 0 as the CRC of no data and inverts it inside, as libdeflate does, hence 0 here
    // beside the 0xFFFFFFFF given to Calc.
    SetPeerRatio(state, "vs_zlib", ours, [&] {
        benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    });
    SetPeerRatio(state, "vs_libdeflate", ours,
                 [&] { benchmark::DoNotOptimize(libdeflate_crc32(0, data.data(), data.size())); });
}
BENCHMARK(BM_cCRC_Calc);

// A range that starts and ends inside bytes, as the running CRC of a stream
// usually does.
void BM_cCRC_CalcUnaligned(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data();
    // Five bits fewer than the buffer holds: from bit 3 a range this long stops two bits before
    // the buffer's end, inside its last byte.
    const int bits = static_cast<int>(data.size()) * 8 - 5;
    for (auto _ : state)
        benchmark::DoNotOptimize(cCRC::Calc(data.data(), 3, bits, 0xFFFFFFFFu));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
    SetPeerRatio(
        state, "vs_zlib", [&] { benchmark::DoNotOptimize(cCRC::Calc(data.data(), 3, bits, 0xFFFFFFFFu)); },
        [&] { benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size()))); });
}
BENCHMARK(BM_cCRC_CalcUnaligned);

void BM_zlib_crc32(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_zlib_crc32);

void BM_libdeflate_crc32(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(libdeflate_crc32(0, data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_libdeflate_crc32);
}  // namespace
