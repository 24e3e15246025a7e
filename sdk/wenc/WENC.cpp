/*
 * Packs signed 16-bit samples into 4-bit codes by coding each sample's distance from a running
 * prediction. The call takes the prediction and step index from the caller's record, or zeroes
 * them for a new stream, lets EncodeOne update both for each sample, and writes them back. Packets
 * of one stream must therefore be encoded in order and with the same record.
 */
#include "sdk/wenc/WENC.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int16_t kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int8_t kIndexChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct Coder
{
    int32_t predicted;
    int32_t index;
};

uint8_t EncodeOne(Coder& c, int16_t sample)
{
    const int32_t step = kSteps[c.index];
    int32_t diff = sample - c.predicted;
    uint8_t nibble = 0;
    if (diff < 0)
    {
        nibble = 8;
        diff = -diff;
    }
    // The magnitude bits, and the difference they stand for, as the decoder
    // rebuilds it.
    int32_t delta = step >> 3;
    // With step 7 and a difference of 10, 10 >= 7 sets bit 4 and leaves 3, then 3 >= 3 sets bit 2
    // and leaves 0. The nibble is 6, delta is 0 + 7 + 3 = 10, and the index rises by 6.
    if (diff >= step)
    {
        nibble |= 4;
        diff -= step;
        delta += step;
    }
    if (diff >= step >> 1)
    {
        nibble |= 2;
        diff -= step >> 1;
        delta += step >> 1;
    }
    if (diff >= step >> 2)
    {
        nibble |= 1;
        delta += step >> 2;
    }
    c.predicted = std::clamp(c.predicted + ((nibble & 8) ? -delta : delta), -32768, 32767);
    c.index = std::clamp(c.index + kIndexChange[nibble & 7], 0, 88);
    return nibble;
}
} // namespace

int32_t WENCGetEncodeData(WENCInfo* info, uint32_t flag, const int16_t* pcm, int32_t count, uint8_t* out)
{
    if (!info || !pcm || !out || count <= 0)
        return 0;
    Coder c{};
    if (flag != WENC_FLAG_FIRST)
    {
        std::memcpy(&c, info->data, sizeof(c));
        // The index subscripts kSteps, so whatever the record holds is brought into range first.
        c.predicted = std::clamp(c.predicted, -32768, 32767);
        c.index = std::clamp(c.index, 0, 88);
    }
    for (int32_t i = 0; i < count; i += 2)
    {
        const uint8_t high = EncodeOne(c, pcm[i]);
        // An odd last sample gets a low nibble of 0 that bypasses the coder and leaves its state
        // alone.
        const uint8_t low = i + 1 < count ? EncodeOne(c, pcm[i + 1]) : 0;
        out[i / 2] = static_cast<uint8_t>(high << 4 | low);
    }
    std::memset(info->data, 0, sizeof(info->data));
    std::memcpy(info->data, &c, sizeof(c));
    return (count + 1) / 2;
}
