#pragma once
// The demo's audio capture read back: a 16-bit stereo WAV at 32 kHz, the
// amplitude of one frequency in one side of it, and its digital silences.
#include "tests/support/TempDisc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr double kDemoWavRate = 32000.0;

// The samples of a 16-bit stereo WAV as the audio capture writes it, left and
// right interleaved. Empty when the file is not such a WAV (the header's
// sizes are checked against the file before anything is read).
inline std::vector<int16_t> ReadStereoWave(const std::string& path)
{
    const std::vector<uint8_t> file = ReadHostFile(path);
    const auto u16 = [&file](size_t at) { return static_cast<uint32_t>(file[at] | file[at + 1] << 8); };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (file.size() < 44 || std::string(file.begin(), file.begin() + 4) != "RIFF" ||
        std::string(file.begin() + 8, file.begin() + 12) != "WAVE" || u16(22) != 2 || u16(34) != 16)
        return {};
    const uint32_t bytes = u32(40);
    if (bytes > file.size() - 44 || bytes % 4 != 0)
        return {};
    std::vector<int16_t> samples(bytes / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(u16(44 + 2 * i));
    return samples;
}

// The amplitude of frequency hz in one side (0 left, 1 right) of the stereo
// samples from frame `from` for `count` frames (Goertzel). With `hann` the
// frames are weighted by a Hann window first (and the amplitude scaled back),
// so that strong tones far from hz leak next to nothing into it.
inline double Amplitude(const std::vector<int16_t>& stereo, int side, size_t from, size_t count, double hz,
                        bool hann = false)
{
    const double w = 2.0 * M_PI * hz / kDemoWavRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < from + count; ++i)
    {
        const double weight =
            hann ? 1.0 - std::cos(2.0 * M_PI * static_cast<double>(i - from) / static_cast<double>(count)) : 1.0;
        const double s0 = weight * stereo[2 * i + static_cast<size_t>(side)] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

// A stretch of stereo frames in which both sides are exactly 0.
struct DigitalSilence
{
    size_t first = 0;  // its first frame
    size_t frames = 0; // its length (0: there is none)
};

// The longest digital silence among the stereo frames [from, to) once
// something sounds: the silence before the first frame that is not 0 is
// left out (the speakers play nothing until the map's sounds enter).
inline DigitalSilence LongestSilenceOnceSounding(const std::vector<int16_t>& stereo, size_t from, size_t to)
{
    to = std::min(to, stereo.size() / 2);
    const auto silent = [&stereo](size_t i) { return stereo[2 * i] == 0 && stereo[2 * i + 1] == 0; };
    size_t i = from;
    while (i < to && silent(i))
        ++i;
    DigitalSilence longest;
    for (size_t run = 0; i < to; ++i)
    {
        run = silent(i) ? run + 1 : 0;
        if (run > longest.frames)
            longest = {i + 1 - run, run};
    }
    return longest;
}
