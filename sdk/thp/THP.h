#pragma once
// Movie decoding of the console stand-in: the video and audio of one frame
// of a THP movie. Video frames are baseline JPEG; the host decodes them with
// libjpeg-turbo straight into three 8-bit planes (Y, U, V, row after row,
// no colour conversion). Audio blocks are DSP-ADPCM, decoded with the voice
// library's decoder (AX.h).
//
// An audio block of one track, big-endian: the size in bytes of each
// channel's data (u32) and the number of samples (u32), then each channel's
// 16 predictor coefficients (s16), then each channel's two history samples
// (s16, the last sample first), then each channel's 8-byte frames.
#include <cstdint>

// Ready for decoding; false when the JPEG decoder cannot be made.
bool THPInit();

// Decodes a JPEG frame of bytes bytes that must be width x height (even
// sides) and 4:2:0 into y (width x height), u and v (width/2 x height/2).
// work is the decoder's work area (not used on the host). False, with the
// planes' contents undefined, for a frame of another size or layout or
// damaged data.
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
