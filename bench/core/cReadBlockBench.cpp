// Reading an object file of 100,000 small nested blocks (an int and a float
// each) inside one outer block: blocks per second.
#include "bench/BenchDisc.h"
#include "core/cEndian.h"
#include "core/cFile.h"
#include "core/cReadBlock.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int kBlocks = 100000;

// Appends v as four big-endian bytes. The write position is kept as an offset because resize may
// move the buffer.
void Put(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    cStoreBE32(b, v);
    const size_t at = out.size();
    out.resize(at + sizeof b);
    std::memcpy(out.data() + at, b, sizeof b);
}

std::vector<uint8_t> MakeFile()
{
    std::vector<uint8_t> out;
    Put(out, cFile::kPlainMagic);
    Put(out, cFile::kVersion);
    Put(out, 0); // outer block
    // Offset 12, after three words. The zero put here holds the place of the outer block's end
    // until the size is known.
    const size_t outerEnd = out.size();
    Put(out, 0);
    Put(out, 1);
    Put(out, kBlocks);
    for (int i = 0; i < kBlocks; ++i)
    {
        const uint32_t start = static_cast<uint32_t>(out.size());
        Put(out, 0);
        // The first block starts at 24, so its end is 44: the words at 24, 28, 32, 36 and 40 come
        // before the trailer.
        Put(out, start + 20); // trailer after head, end, version, int, float
        Put(out, 1);
        Put(out, static_cast<uint32_t>(i));
        Put(out, 0x3F800000u);
        Put(out, 0);
    }
    // Done before the two trailers are put, so the end is the offset of the outer trailer: 24 +
    // 100,000 * 24 = 2,400,024.
    cStoreBE32(&out[outerEnd], static_cast<uint32_t>(out.size()));
    Put(out, 0); // outer trailer
    Put(out, 0); // file trailer
    return out;
}

void BM_cReadBlock_NestedBlocks(benchmark::State& state)
{
    // Static, so the file is built once even if the library calls this function several times.
    static BenchDisc disc("bench-blocks", "blocks.obj", MakeFile());
    // One pass adds 4,999,950,000, more than 32 bits hold.
    long long sum = 0;
    for (auto _ : state)
    {
        cFile file;
        if (!file.Open("blocks.obj"))
        {
            state.SkipWithError("cannot open the block file");
            return;
        }
        cReadBlock outer(file, 1, false);
        int count = 0;
        outer.Read(count);
        for (int i = 0; i < count; ++i)
        {
            cReadBlock block(file, 1, false);
            if (!block.IsVersionKnown(1))
            {
                block.Skip();
                continue;
            }
            int value = 0;
            float scale = 0;
            block.Read(value);
            block.Read(scale);
            sum += value;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_cReadBlock_NestedBlocks)->Unit(benchmark::kMillisecond);

} // namespace
