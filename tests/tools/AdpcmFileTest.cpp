// The adpcm tool's library: the encoder's signal-to-noise ratio on a tone
// and on a sweep, the nibble positions of samples, WAV files, and stream
// files of one and two channels taken apart again.
#include "tools/adpcm/AudioFiles.h"
#include "tools/adpcm/DspAdpcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The rate is fixed at 32000 samples a second, so a 440 Hz tone repeats about every 72.7 samples.
// Rounding goes to the nearest integer, and the amplitude must stay within 32767 for the cast to
// keep the value.
std::vector<int16_t> Tone(double hz, size_t count, double amplitude)
{
    std::vector<int16_t> pcm(count);
    for (size_t i = 0; i < count; ++i)
        pcm[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / 32000.0)));
    return pcm;
}

// A sweep from 50 Hz to 8 kHz: frames of very different character.
std::vector<int16_t> Sweep(size_t count)
{
    std::vector<int16_t> pcm(count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // The pitch climbs by equal ratios: 50 Hz at the start, 50 * sqrt(160), about 632 Hz,
        // halfway, and just under 8000 Hz at the last sample.
        const double hz = 50.0 * std::pow(160.0, double(i) / double(count));
        // The phase is summed step by step because the pitch changes with each sample. Multiplying
        // the current pitch by the elapsed time instead would make the tone run faster than the
        // pitch asked for.
        phase += 2 * M_PI * hz / 32000.0;
        pcm[i] = static_cast<int16_t>(std::lround(20000 * std::sin(phase)));
    }
    return pcm;
}

// The ratio in decibels of the energy of a to the energy of its difference from b. The loop runs
// over the length of a, so b must be at least as long; the caller asserts equal sizes first.
double SignalToNoise(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        signal += double(a[i]) * a[i];
        noise += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    }
    // The floor of 1 keeps the division defined when both sounds are identical and the noise sum
    // is 0.
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST(Adpcm, EncodedSoundsDecodeWithAHighSignalToNoiseRatio)
{
    struct Case
    {
        const char* name;
        std::vector<int16_t> pcm;
        double minimumDb;
    };
    const Case cases[] = {
        {"440 Hz", Tone(440, 32000, 16000), 60},
        {"5 kHz", Tone(5000, 32000, 16000), 45},
        {"sweep", Sweep(64000), 35},
        {"short", Tone(440, 20, 10000), 30}, // a last frame of 6 samples
    };
    for (const Case& c : cases)
    {
        const AdpcmChannel encoded = AdpcmEncode(c.pcm.data(), c.pcm.size());
        EXPECT_EQ(encoded.samples, c.pcm.size());
        // Each started group of 14 samples takes 8 bytes: 20 samples give (20 + 13) / 14 = 2
        // frames, so 16 bytes.
        EXPECT_EQ(encoded.data.size(), (c.pcm.size() + 13) / 14 * 8) << c.name;
        // The channel's starting predictor and scale byte repeats the header byte of its first
        // frame.
        EXPECT_EQ(encoded.predScale, encoded.data[0]) << c.name;
        const std::vector<int16_t> decoded =
            AdpcmDecode(encoded, encoded.data.data(), encoded.data.size(), c.pcm.size());
        // This has to stop the test on a mismatch, since SignalToNoise indexes the decoded samples
        // by the source's length.
        ASSERT_EQ(decoded.size(), c.pcm.size());
        EXPECT_GT(SignalToNoise(c.pcm, decoded), c.minimumDb) << c.name;
    }
}

TEST(Adpcm, SamplesLieAfterEachFramesHeaderNibbles)
{
    // A frame is 16 nibbles, 2 of header and 14 of samples. Sample 13 ends frame 0 at nibble 15;
    // sample 14 opens frame 1, so it skips two more header nibbles and lies at 16 + 2 = 18.
    const uint32_t cases[][2] = {{0, 2}, {1, 3}, {13, 15}, {14, 18}, {27, 31}, {28, 34}};
    for (const auto& c : cases)
        EXPECT_EQ(AdpcmNibbleOfSample(c[0]), c[1]) << c[0];
}

TEST(AdpcmFiles, WavesAndStreamsGoThereAndBack)
{
    PcmSound stereo;
    stereo.channels = 2;
    // The two sides differ in pitch and loudness, so channels that were swapped or mixed would not
    // compare equal.
    const std::vector<int16_t> left = Tone(440, 3000, 12000);
    const std::vector<int16_t> right = Tone(660, 3000, 9000);
    for (size_t i = 0; i < left.size(); ++i)
        stereo.samples.insert(stereo.samples.end(), {left[i], right[i]});

    PcmSound read;
    std::string error;
    ASSERT_TRUE(ReadWave(WriteWave(stereo), &read, &error)) << error;
    EXPECT_EQ(read.channels, 2u);
    EXPECT_EQ(read.rate, 32000u);
    EXPECT_EQ(read.samples, stereo.samples);

    const std::vector<AdpcmChannel> channels = {AdpcmEncode(left.data(), left.size()),
                                                AdpcmEncode(right.data(), right.size())};
    const std::vector<uint8_t> file = BuildStream(channels);
    // 3000 samples: 215 frames, 1720 bytes a channel, padded to 1728.
    ASSERT_EQ(file.size(), 4u + 80u + 2 * 1728u);
    std::vector<AdpcmChannel> parsed;
    ASSERT_TRUE(ParseStream(file, &parsed, &error)) << error;
    ASSERT_EQ(parsed.size(), 2u);
    for (int k = 0; k < 2; ++k)
    {
        // The parsed data may still hold the padding, so just the first 1720 bytes, the encoded
        // ones, are compared.
        EXPECT_EQ(std::vector<uint8_t>(parsed[k].data.begin(), parsed[k].data.begin() + 1720), channels[k].data);
        EXPECT_EQ(std::vector<int16_t>(parsed[k].coefs, parsed[k].coefs + 16),
                  std::vector<int16_t>(channels[k].coefs, channels[k].coefs + 16));
    }
    const PcmSound decoded = DecodeStream(parsed);
    EXPECT_EQ(decoded.channels, 2u);
    // Decoded samples are interleaved, so index 2 * 100 is the left side of sample 100.
    EXPECT_EQ(decoded.samples[2 * 100], AdpcmDecode(channels[0], channels[0].data.data(), 1720, 3000)[100]);

    const std::vector<uint8_t> mono = BuildStream({channels[0]});
    ASSERT_TRUE(ParseStream(mono, &parsed, &error));
    // The vector still held two channels from the stereo stream; a size of 1 shows that parsing
    // replaces its content.
    EXPECT_EQ(parsed.size(), 1u);

    // Files that are neither.
    std::vector<uint8_t> cut = mono;
    cut.pop_back();
    EXPECT_FALSE(ParseStream(cut, &parsed, &error));
    EXPECT_FALSE(ParseStream({0, 0}, &parsed, &error));
    std::vector<uint8_t> wave = WriteWave(stereo);
    // Byte 34 is the low byte of the bits-per-sample field in a 44-byte WAV header.
    wave[34] = 8; // 8-bit
    EXPECT_FALSE(ReadWave(wave, &read, &error));
    wave = WriteWave(stereo);
    // Bytes 40 to 43 hold the data length, low byte first. The real length is 3000 * 2 * 2 = 12000
    // bytes; with these three bytes set it reads 0x00FFFFFF.
    wave[40] = 0xFF; // a data chunk longer than the file
    wave[41] = 0xFF;
    wave[42] = 0xFF;
    EXPECT_FALSE(ReadWave(wave, &read, &error));
    EXPECT_FALSE(ReadWave({'R', 'I', 'F', 'F'}, &read, &error));
}
} // namespace
