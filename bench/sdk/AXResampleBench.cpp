// A voice's rate conversion: a second of one looping ADPCM voice mixed at a
// doppler ratio (343/377.3) and at +7 semitones, beside libsamplerate's
// linear converter on the same decoded samples (the ratio counter is ours
// over it, in the same run), with libsamplerate's fastest sinc converter and
// libsoxr's quick quality for reference. The voice also decodes its ADPCM;
// the converters get the samples already decoded.
#include "bench/PeerRatio.h"
#include "sdk/ai/AIHost.h"
#include "sdk/ax/AX.h"
#include "sdk/os/OSTime.h"
#include "tests/support/AdpcmToneVoice.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kResampleFrames = 200; // a second of audio frames
constexpr size_t kResampleOut = kResampleFrames * AX_FRAME_SAMPLES;

float ResampleRatio(int which)
{
    return which == 0 ? 343.0f / 377.3f : std::pow(2.0f, 7.0f / 12.0f);
}

// The input a converter needs for a second of output: the decoded loop
// repeated.
std::vector<float> ResampleInput(const std::vector<int16_t>& loop, float ratio)
{
    std::vector<float> in;
    while (in.size() < size_t(double(kResampleOut) * ratio) + loop.size())
        in.insert(in.end(), loop.begin(), loop.end());
    return in;
}

// One second through libsamplerate's converter of the given kind.
void SrcSecond(int kind, const std::vector<float>& in, std::vector<float>& out, float ratio)
{
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(kResampleOut);
    data.src_ratio = 1.0 / double(ratio);
    src_simple(&data, kind, 1);
}

void BM_VoiceResample(benchmark::State& state)
{
    const float ratio = ResampleRatio(static_cast<int>(state.range(0)));
    OSSetManualTime(true);
    OSSetTime(0);
    AIHostReset();
    AXInit();
    {
        AdpcmToneVoice tone(1000.0, 3584);
        if (!tone.Start(ratio))
            state.SkipWithError("no voice");
        for (auto _ : state)
            OSAdvanceTime(kAIFrameTicks * kResampleFrames);
        state.counters["realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);

        const std::vector<float> in = ResampleInput(tone.Decoded(), ratio);
        std::vector<float> out(kResampleOut);
        SetPeerRatio(state, "src_linear_ratio", [] { OSAdvanceTime(kAIFrameTicks * kResampleFrames); },
                     [&] { SrcSecond(SRC_LINEAR, in, out, ratio); }, 7);
        SetPeerRatio(state, "src_sinc_fastest_ratio", [] { OSAdvanceTime(kAIFrameTicks * kResampleFrames); },
                     [&] { SrcSecond(SRC_SINC_FASTEST, in, out, ratio); }, 5);
        const soxr_quality_spec_t quick = soxr_quality_spec(SOXR_QQ, 0);
        SetPeerRatio(
            state, "soxr_quick_ratio", [] { OSAdvanceTime(kAIFrameTicks * kResampleFrames); },
            [&] {
                size_t done = 0;
                soxr_oneshot(32000.0 * double(ratio), 32000.0, 1, in.data(), size_t(double(kResampleOut) * ratio), nullptr,
                             out.data(), kResampleOut, &done, nullptr, &quick, nullptr);
            },
            5);
        benchmark::DoNotOptimize(out.data());
    }
    AXQuit();
    AIHostReset();
    OSSetManualTime(false);
}
BENCHMARK(BM_VoiceResample)->Arg(0)->Arg(1)->ArgName("ratio")->Unit(benchmark::kMicrosecond);
} // namespace
