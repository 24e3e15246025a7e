/*
 * Lays out WAV headers and samples in memory, splitting numbers by shifts so the bytes are
 * little-endian on any host.
 */
#include "sdk/ai/AIWave.h"

#include <cstring>

namespace
{
void StoreLE16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void StoreLE32(uint8_t* p, uint32_t v)
{
    StoreLE16(p, v & 0xFFFF);
    StoreLE16(p + 2, v >> 16);
}
} // namespace

void AIWaveHeader(uint8_t (&header)[kAIWaveHeaderSize], uint32_t channels, uint32_t rate, uint32_t dataBytes)
{
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 44 - 8 = 36, so 640 data bytes give 676.
    StoreLE32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    StoreLE32(header + 16, 16);
    StoreLE16(header + 20, 1); // PCM
    StoreLE16(header + 22, channels);
    StoreLE32(header + 24, rate);
    // Bytes per second, at 2 bytes a sample: 32000 Hz stereo gives 128000.
    StoreLE32(header + 28, rate * channels * 2);
    StoreLE16(header + 32, channels * 2);
    StoreLE16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    StoreLE32(header + 40, dataBytes);
}

void AIWaveStoreSamples(uint8_t* out, const int16_t* samples, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        StoreLE16(out + 2 * i, static_cast<uint16_t>(samples[i]));
}
