#pragma once
// The header of a 16-bit PCM WAV file (little-endian, 44 bytes): what the
// capture of the audio interface writes, and what tools write.
#include <cstdint>

constexpr uint32_t kAIWaveHeaderSize = 44;

// The header of a file whose data holds dataBytes bytes.
void AIWaveHeader(uint8_t (&header)[kAIWaveHeaderSize], uint32_t channels, uint32_t rate, uint32_t dataBytes);
// Stores count native 16-bit samples as little-endian bytes (2 each).
void AIWaveStoreSamples(uint8_t* out, const int16_t* samples, uint32_t count);
