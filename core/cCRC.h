#pragma once
// The reflected CRC-32 (polynomial 0xEDB88320) over bit ranges of a bit
// stream.
#include <cstddef>
#include <cstdint>

class cCRC
{
public:
    // Updates crc over the bits [firstBit, endBit) of data, bit k being bit
    // (k mod 8) of byte k / 8. Whole groups of 8 bits update as bytes, then
    // one more byte made of the remaining bits (0 when none remain) updates
    // it, and the result is complemented. The incoming crc is not
    // complemented, so a CRC brought up to date in several calls differs from
    // one computed in a single call. An empty range returns crc unchanged.
    static uint32_t Calc(const void* data, int firstBit, int endBit, uint32_t crc);
    // Runs the register crc over size whole bytes: nothing is complemented.
    static uint32_t Update(uint32_t crc, const void* data, size_t size);

    static const uint32_t s_nCRCTable[256];
};
