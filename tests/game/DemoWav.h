#pragma once
// What the demo's audio capture holds: a 16-bit stereo WAV at 32 kHz, read
// back, and the level of one frequency over a stretch of it.
#include "tests/support/TempDisc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace DemoWav
{
constexpr double kRate = 32000.0;

// The samples, left and right interleaved. Empty when the file is not such
// a WAV (the header's sizes are checked against the file before anything
// is read).
inline std::vector<int16_t> ReadStereo(const std::string& path)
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

// Which channels a level listens to.
enum Side
{
    kLeft = 0,
    kRight = 1,
    kBoth = 2, // left plus right
};

// The amplitude of frequency hz on a side of the stereo samples, over
// `count` stereo frames from frame `from` (Goertzel).
inline double Amplitude(const std::vector<int16_t>& stereo, int side, size_t from, size_t count, double hz)
{
    const double w = 2.0 * M_PI * hz / kRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < from + count; ++i)
    {
        const double x = side == kBoth ? double(stereo[2 * i]) + stereo[2 * i + 1] : stereo[2 * i + size_t(side)];
        const double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}
} // namespace DemoWav
