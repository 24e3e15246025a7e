// Movie playback: decoding a 640 x 480 frame through the player's decoder
// against calling TurboJPEG directly (the difference is our overhead), and
// mixing the movie's sound over the engine's in 160-sample blocks.
#include "bench/BenchDisc.h"
#include "engine/platform/wii/eTHPSimple.h"
#include "sdk/thp/THP.h"
#include "tools/movie/MovieFile.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Builds synthetic picture data and times three loops over it. Both decode benchmarks turn the
// same JPEG bytes into planes of the same size, so their times can be set side by side. The mixing
// benchmark wraps small pictures and a tone into a movie on a bench disc, then takes the player
// through open, buffer, preload, audio start and decode before the first block is mixed.
TplImage BenchPicture(uint32_t width, uint32_t height)
{
    TplImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4, 255);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // Four bytes a pixel, row by row: pixel (2, 1) of a 640-wide picture starts at byte
            // (640 + 2) * 4 = 2568 and gets 3, 7, 254. Its alpha keeps the 255 from the resize.
            uint8_t* p = &image.rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x ^ y);
            p[1] = uint8_t(x * 3 + y);
            p[2] = uint8_t(255 - y);
        }
    return image;
}

std::vector<uint8_t> BenchFrame()
{
    std::vector<uint8_t> jpeg;
    EncodeMovieFrame(BenchPicture(640, 480), 90, &jpeg, nullptr);
    return jpeg;
}

void BM_THPVideoDecode640x480(benchmark::State& state)
{
    THPInit();
    const std::vector<uint8_t> jpeg = BenchFrame();
    // Each chroma plane has half the width and half the height of the luma plane: 76,800 bytes
    // against 307,200.
    std::vector<uint8_t> y(640 * 480), u(320 * 240), v(320 * 240);
    for (auto _ : state)
    {
        const bool ok = THPVideoDecode(jpeg.data(), uint32_t(jpeg.size()), 640, 480, y.data(), u.data(), v.data(),
                                       nullptr);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_THPVideoDecode640x480);

void BM_TurboJpegDirect640x480(benchmark::State& state)
{
    const std::vector<uint8_t> jpeg = BenchFrame();
    std::vector<uint8_t> y(640 * 480), u(320 * 240), v(320 * 240);
    tjhandle decoder = tjInitDecompress();
    unsigned char* planes[3] = {y.data(), u.data(), v.data()};
    int strides[3] = {640, 320, 320};
    for (auto _ : state)
    {
        const int result = tjDecompressToYUVPlanes(decoder, jpeg.data(), jpeg.size(), planes, 640, strides, 480, 0);
        benchmark::DoNotOptimize(result);
    }
    tjDestroy(decoder);
}
BENCHMARK(BM_TurboJpegDirect640x480);

void BM_MixAudio160(benchmark::State& state)
{
    // Three one-second frames of a stereo tone: 600 blocks before a refill.
    PcmSound sound;
    sound.channels = 2;
    sound.samples.resize(32000 * 3 * 2);
    // i / 2 gives both samples of a stereo pair the same phase, so left and right carry the same
    // tone.
    for (size_t i = 0; i < sound.samples.size(); ++i)
        sound.samples[i] = static_cast<int16_t>(8000 * std::sin(double(i / 2) * 0.05));
    MovieSource source;
    for (int k = 0; k < 3; ++k)
        source.frames.push_back(BenchPicture(16, 16));
    source.sound = &sound;
    source.fps = 1.0f;
    std::vector<uint8_t> file;
    BuildMovie(source, &file, nullptr);
    BenchDisc disc("movie-bench", "bench.thp", file);
    THPSimpleInit(0, nullptr);
    THPSimpleOpen("bench.thp");
    const uint32_t need = THPSimpleCalcNeedMemory();
    // aligned_alloc wants a size that is a multiple of the alignment, so the need is rounded up to
    // 32: 100 becomes 128.
    auto* buffer = static_cast<uint8_t*>(std::aligned_alloc(32, (need + 31) & ~31u));
    THPSimpleSetBuffer(buffer);
    auto refill = [] {
        THPSimpleAudioStop();
        THPSimpleLoadStop();
        THPSimplePreLoad(0);
        THPSimpleAudioStart();
        for (int k = 0; k < 3; ++k)
            THPSimpleDecode(0);
        THPSimpleSetVolume(100, 0);
    };
    refill();
    std::vector<int16_t> engine(kTHPMixSamples * 2, 1000), out(kTHPMixSamples * 2);
    int blocks = 0;
    for (auto _ : state)
    {
        // The count rises before the test, so the refill comes ahead of the 600th mix and that mix
        // already uses new sound. From then on exactly 600 blocks are mixed between refills.
        if (++blocks == 600)
        {
            state.PauseTiming();
            refill();
            blocks = 0;
            state.ResumeTiming();
        }
        MixAudio(out.data(), engine.data(), kTHPMixSamples);
        benchmark::DoNotOptimize(out.data());
    }
    // The player holds the buffer from THPSimpleSetBuffer, so it is stopped, closed and shut down
    // before the memory is freed.
    THPSimpleAudioStop();
    THPSimpleLoadStop();
    THPSimpleClose();
    THPSimpleQuit();
    std::free(buffer);
}
BENCHMARK(BM_MixAudio160);
} // namespace
