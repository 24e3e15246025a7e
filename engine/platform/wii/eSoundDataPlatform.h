#pragma once
// The console's record of a sample held in memory (eSoundData): the
// DSP-ADPCM data of each channel in its own 32-byte aligned buffer of the
// audio pool, with the DSP's nibble addresses (twice the physical byte
// address) of its start and of its last nibble, and each channel's decoder
// record.
//
// The platform block of an eSoundData (version 1 and later), after the
// block header, big-endian:
//   u8   1 when platform data follows, else 0 (and nothing more)
//   -- a streamed sample ends here --
//   u32  data size per channel, in bytes
//   u32  the last nibble, relative to a channel's start (the same for both)
//   u8   non-zero for stereo
//   per channel (one, or two for stereo):
//     40 bytes  decoder record: 16 coefficients (s16), gain, predictor and
//               scale (u16), history 1 and 2 (s16)
//     data size bytes of DSP-ADPCM frames
#include "sdk/ax/AX.h"

#include <cstdint>

class eSoundDataPlatform
{
public:
    static constexpr uint32_t kHeaderBytes = 40;

    uint8_t m_nLastChannel = 0;       // 0 mono, 1 stereo
    void* m_pSamples[2] = {nullptr, nullptr};
    uint32_t m_startAddr[2] = {0, 0}; // nibble addresses
    uint32_t m_endAddr[2] = {0, 0};   // the last nibble played
    AXPBADPCM m_headers[2] = {};
    uint32_t m_nDataSize = 0;         // bytes per channel
};
