#pragma once
// DSP-ADPCM, the console's 4-bit sample format: 8-byte frames of a header
// byte (predictor index in bits 4-6, scale in bits 0-3) and 14 signed
// nibbles, high nibble first. Sample n of a frame decodes as
//   nibble * 2^scale + ((1024 + c1 * h1 + c2 * h2) >> 11), clamped to 16 bits,
// with (c1, c2) the frame's predictor pair (4.11 fixed point) and h1, h2 the
// two samples before it.
//
// The encoder chooses the eight predictor pairs for the whole sample (a
// least-squares pair per frame, gathered into eight by rounds of assigning
// each frame the pair that predicts it best and solving each group again),
// then encodes frame by frame in closed loop: every predictor and scale is
// tried against the decoder's own output and the frame keeps the pair with
// the smallest error.
#include <cstddef>
#include <cstdint>
#include <vector>

struct AdpcmChannel
{
    int16_t coefs[16] = {};   // eight (c1, c2) pairs
    uint16_t predScale = 0;   // the first frame's header byte
    int16_t yn1 = 0;          // the history before the first sample
    int16_t yn2 = 0;
    uint32_t samples = 0;     // samples encoded (the last frame may hold fewer)
    std::vector<uint8_t> data; // whole frames

    static constexpr uint32_t kSamplesPerFrame = 14;
    static constexpr uint32_t kFrameBytes = 8;
    static constexpr uint32_t kHeaderBytes = 40;

    // The decoder record as the console stores it (big-endian): the 16
    // coefficients, gain 0, predictor and scale, the two history samples.
    void StoreHeader(uint8_t (&out)[kHeaderBytes]) const;
    static AdpcmChannel FromHeader(const uint8_t (&in)[kHeaderBytes]);
};

AdpcmChannel AdpcmEncode(const int16_t* pcm, size_t count);
// Decodes count samples of data (whole frames; a frame cut off is not
// decoded) with the channel's coefficients and history.
std::vector<int16_t> AdpcmDecode(const AdpcmChannel& channel, const uint8_t* data, size_t bytes, size_t count);
// The nibble index of sample s from the data's start (2 header nibbles a frame).
uint32_t AdpcmNibbleOfSample(uint32_t s);
// Appends size bytes to out (in place of vector::insert, which GCC 12 at -O3
// wrongly warns about for short ranges).
void AdpcmAppend(std::vector<uint8_t>& out, const void* data, size_t size);
