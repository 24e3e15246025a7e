// A voice's rate conversion is linear interpolation, as the console's is: on
// a 1 kHz tone its signal-to-noise ratio stays within 1 dB of libsamplerate's
// linear converter on the same decoded samples, at a doppler shift and at
// a fifth up.
#include "sdk/ai/AI.h"
#include "sdk/ai/AIHost.h"
#include "sdk/ax/AX.h"
#include "sdk/os/OSTime.h"
#include "tests/support/AdpcmToneVoice.h"

#include <gtest/gtest.h>
#include <samplerate.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The ratio of the power of the best-fitting sine of frequency hz (with an
// offset) to the power of what is left, in dB, over the samples.
double ToneSnrDb(const std::vector<float>& x, double hz)
{
    const double w = 2.0 * M_PI * hz / 32000.0;
    // Least squares over sin, cos and 1 (normal equations, 3 x 3).
    double m[3][4] = {};
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double b[3] = {std::sin(w * double(i)), std::cos(w * double(i)), 1.0};
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                m[r][c] += b[r] * b[c];
            m[r][3] += b[r] * x[i];
        }
    }
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 3; ++r)
            if (r != p)
            {
                const double f = m[r][p] / m[p][p];
                for (int c = 0; c < 4; ++c)
                    m[r][c] -= f * m[p][c];
            }
    const double k[3] = {m[0][3] / m[0][0], m[1][3] / m[1][1], m[2][3] / m[2][2]};
    double signal = 0.0, noise = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double s = k[0] * std::sin(w * double(i)) + k[1] * std::cos(w * double(i));
        signal += s * s;
        const double e = x[i] - s - k[2];
        noise += e * e;
    }
    return 10.0 * std::log10(signal / std::max(noise, 1e-12));
}

class AXResample : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OSSetManualTime(true);
        OSSetTime(0);
        AIHostReset();
        AXInit();
    }
    void TearDown() override
    {
        AXQuit();
        AIHostReset();
        OSSetManualTime(false);
    }
};

TEST_F(AXResample, AVoiceConvertsAToneAsCleanlyAsALinearConverter)
{
    const struct
    {
        const char* name;
        float ratio;
    } cases[] = {
        {"doppler 343/377.3", 343.0f / 377.3f},
        {"+7 semitones", std::pow(2.0f, 7.0f / 12.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 112 periods of 1 kHz, 256 whole frames.
        AdpcmToneVoice tone(1000.0, 3584);
        const AXVPB* v = tone.Start(c.ratio);
        ASSERT_NE(v, nullptr);
        // The rate the voice holds (16.16): both converters run at it.
        const double ratio = double(v->ratio) / 65536.0;
        ASSERT_NEAR(ratio, c.ratio, 1e-4);
        AdpcmToneVoice::NextLeft(4); // past the start
        const std::vector<int16_t> heard = AdpcmToneVoice::NextLeft(100);
        std::vector<float> voice(heard.begin(), heard.end());

        // The same decoded loop, repeated, through SRC_LINEAR.
        const std::vector<int16_t>& loop = tone.Decoded();
        std::vector<float> in;
        while (in.size() < size_t(double(heard.size()) * ratio) + 2 * loop.size())
            in.insert(in.end(), loop.begin(), loop.end());
        std::vector<float> out(heard.size() + 1024);
        SRC_DATA data{};
        data.data_in = in.data();
        data.input_frames = static_cast<long>(in.size());
        data.data_out = out.data();
        data.output_frames = static_cast<long>(out.size());
        data.src_ratio = 1.0 / ratio;
        ASSERT_EQ(src_simple(&data, SRC_LINEAR, 1), 0);
        ASSERT_GE(data.output_frames_gen, static_cast<long>(heard.size()) + 512);
        const std::vector<float> reference(out.begin() + 512, out.begin() + 512 + long(heard.size()));

        const double hz = 1000.0 * ratio;
        const double ours = ToneSnrDb(voice, hz);
        const double theirs = ToneSnrDb(reference, hz);
        EXPECT_GT(ours, 30.0);
        EXPECT_NEAR(ours, theirs, 1.0) << "voice " << ours << " dB, SRC_LINEAR " << theirs << " dB";
    }
}
// The voice's output is the linear interpolation, at the 16.16 position, of
// the decoded samples (the loop repeated; zeros after the end of a voice
// that does not loop), from the first frame on and across frame headers,
// loop ends and the voice's own end, at every ratio up to the largest and
// from a position between two samples.
TEST_F(AXResample, AVoiceInterpolatesItsDecodedSamplesAtEveryRatio)
{
    const struct
    {
        const char* name;
        float ratio;
        uint16_t startFraction;
    } cases[] = {
        {"doppler 343/377.3", 343.0f / 377.3f, 0},
        {"+7 semitones", std::pow(2.0f, 7.0f / 12.0f), 0},
        {"+7 semitones, between samples", std::pow(2.0f, 7.0f / 12.0f), 0xC000},
        {"an octave down", 0.5f, 0x1234},
        {"unity", 1.0f, 0},
        {"an octave up", 2.0f, 0x8000},
        {"3.3", 3.3f, 0xFFFF},
        {"just below the largest", 15.99f, 0x0001},
        {"the largest", 16.0f, 0x7FFF},
        {"nearly still", 0.01f, 0xFFF0},
    };
    constexpr int kFrames = 24;
    for (const auto& c : cases)
        for (const bool looping : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (looping ? ", looping" : ", ending"));
            // 112 periods of 1 kHz, 256 whole frames.
            AdpcmToneVoice tone(1000.0, 3584);
            AXVPB* v = tone.Start(c.ratio);
            ASSERT_NE(v, nullptr);
            const uint32_t ratio = v->ratio; // 16.16
            ASSERT_NEAR(double(ratio) / 65536.0, c.ratio, 1e-4);
            AXPBSRC src{};
            src.ratioHi = static_cast<uint16_t>(ratio >> 16);
            src.ratioLo = static_cast<uint16_t>(ratio & 0xFFFF);
            src.currentAddressFrac = c.startFraction;
            AXSetVoiceSrc(v, &src);
            if (!looping)
                AXSetVoiceLoop(v, 0);
            const std::vector<int16_t>& loop = tone.Decoded();
            auto decoded = [&](uint64_t k) -> int32_t {
                if (looping)
                    return loop[k % loop.size()];
                return k < loop.size() ? loop[k] : 0;
            };
            const std::vector<int16_t> heard = AdpcmToneVoice::NextLeft(kFrames);
            for (size_t i = 0; i < heard.size(); ++i)
            {
                const uint64_t position = c.startFraction + uint64_t(i) * ratio;
                const uint64_t k = position >> 16;
                const int64_t a = decoded(k), b = decoded(k + 1);
                const int64_t expected = a + (((b - a) * int64_t(position & 0xFFFF)) >> 16);
                ASSERT_EQ(heard[i], expected) << "sample " << i;
            }
            // A voice that does not loop has stopped once it played past its
            // end.
            const uint64_t played = (c.startFraction + uint64_t(heard.size()) * ratio) >> 16;
            if (looping)
            {
                EXPECT_EQ(AXGetVoiceState(v), AX_PB_STATE_RUN);
            }
            else if (played > loop.size() + 2)
            {
                EXPECT_EQ(AXGetVoiceState(v), AX_PB_STATE_STOP);
            }
        }
}

} // namespace
