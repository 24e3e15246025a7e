#pragma once
// Movie decoding of the console stand-in: the video and audio of one frame
// of a THP movie. Video frames are baseline JPEG; the host decodes them with
// libjpeg-turbo into three 8-bit planes (Y, U, V, no colour conversion)
// laid out as the graphics chip's 8-bit intensity textures: 8 x 4 texel
// tiles, row after row of tiles, so the planes bind as textures directly. Audio blocks are DSP-ADPCM, decoded with the voice
// library's decoder (AX.h).
//
// An audio block of one track, big-endian: the size in bytes of each
// channel's data (u32) and the number of samples (u32), then each channel's
// 16 predictor coefficients (s16), then each channel's two history samples
// (s16, the last sample first), then each channel's 8-byte frames.
#include <cstddef>
#include <cstdint>

// Ready for decoding; false when the JPEG decoder cannot be made.
bool THPInit();

// Frame sides a movie may have: every plane is whole tiles, so the width is
// a multiple of 16 and the height of 8 (the half-size chroma planes then
// fill whole 8 x 4 tiles too), each side at most 1024.
constexpr uint32_t kTHPMaxSide = 1024;
constexpr bool THPVideoSizeFits(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && width % 16 == 0 && height % 8 == 0 && width <= kTHPMaxSide &&
           height <= kTHPMaxSide;
}

// The texel at (x, y) of a tiled plane width texels wide.
inline uint8_t THPTexel(const uint8_t* plane, uint32_t width, uint32_t x, uint32_t y)
{
    return plane[size_t(y / 4) * width * 4 + (x / 8) * 32 + (y % 4) * 8 + x % 8];
}

// Decodes a JPEG frame of bytes bytes that must be width x height (sides
// that THPVideoSizeFits) and 4:2:0 into y (width x height), u and v
// (width/2 x height/2), each tiled as above. work is the decoder's work
// area (not used on the host). False, with the planes' contents undefined,
// for a frame of another size or layout or damaged data.
bool THPVideoDecode(const void* data, uint32_t bytes, uint32_t width, uint32_t height, void* y, void* u, void* v,
                    void* work);

// Header bytes of an audio block before the channels' frames.
constexpr uint32_t THPAudioHeaderSize(uint32_t channels) { return 8 + channels * 36; }

// Decodes the audio block of bytes bytes with channels (1 or 2) channels
// into out as interleaved stereo 16-bit samples (a mono block plays on both
// sides). Answers the samples decoded, or 0 when the block does not fit
// its size, holds no samples or more than maxSamples (out holds maxSamples
// stereo samples).
uint32_t THPAudioDecode(int16_t* out, const void* data, uint32_t bytes, uint32_t channels, uint32_t maxSamples);
