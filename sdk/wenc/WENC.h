#pragma once
// The remote-speaker encoder of the console stand-in: 16-bit samples to the
// 4-bit ADPCM the remote's speaker plays, two samples a byte (the earlier in
// the high nibble).
//
// The stand-in's codec is an IMA-style ADPCM of its own: each nibble is a
// sign and three magnitude bits of the difference from the predicted sample
// in units of a step that grows and shrinks through an 89-entry table. Its
// state (predicted sample and step index) lives in the caller's 32-byte
// record, so a stream is encoded packet by packet.
#include <cstdint>

struct WENCInfo
{
    uint8_t data[32];
};

constexpr uint32_t WENC_FLAG_FIRST = 0; // a new stream: the record starts afresh
constexpr uint32_t WENC_FLAG_CONT = 1;  // goes on from the record

// Encodes count samples into (count + 1) / 2 bytes of out and answers that
// byte count (0 for a null argument or a count <= 0).
int32_t WENCGetEncodeData(WENCInfo* info, uint32_t flag, const int16_t* pcm, int32_t count, uint8_t* out);
