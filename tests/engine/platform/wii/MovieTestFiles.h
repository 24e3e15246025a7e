#pragma once
// Movies for the player's tests, made with the movie tool's library: frames
// of two flat grey halves whose levels tell the frame apart, and a sound of
// a tone.
#include "tools/movie/MovieFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace movie_test
{
// Grey levels of frame k's left and right halves.
inline uint8_t LeftLevel(int k) { return static_cast<uint8_t>(20 + 18 * k); }
inline uint8_t RightLevel(int k) { return static_cast<uint8_t>(235 - 15 * k); }

inline TplImage Picture(int k, uint32_t width, uint32_t height)
{
    TplImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &image.rgba[(size_t(y) * width + x) * 4];
            p[0] = p[1] = p[2] = x < width / 2 ? LeftLevel(k) : RightLevel(k);
            p[3] = 255;
        }
    return image;
}

inline PcmSound Tone(double hz, uint32_t samples, uint32_t channels, double amplitude = 12000)
{
    PcmSound sound;
    sound.rate = 32000;
    sound.channels = channels;
    sound.samples.resize(size_t(samples) * channels);
    for (uint32_t i = 0; i < samples; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            sound.samples[size_t(i) * channels + c] =
                static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / 32000.0)));
    return sound;
}

inline std::vector<uint8_t> Movie(int frames, uint32_t width = 64, uint32_t height = 48,
                                  const PcmSound* sound = nullptr, float fps = 60.0f)
{
    MovieSource source;
    for (int k = 0; k < frames; ++k)
        source.frames.push_back(Picture(k, width, height));
    source.sound = sound;
    source.fps = fps;
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(BuildMovie(source, &file, &error)) << error;
    return file;
}

inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// Byte offset of frame k (frames follow each other from the first).
inline size_t FrameOffset(const std::vector<uint8_t>& file, int k)
{
    size_t at = Get32(file, 40);
    uint32_t size = Get32(file, 24);
    for (int i = 0; i < k; ++i)
    {
        const uint32_t next = Get32(file, at);
        at += size;
        size = next;
    }
    return at;
}
} // namespace movie_test
