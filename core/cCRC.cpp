#include "core/cCRC.h"

#include <array>

namespace
{
// Table k advances a byte that still has k more bytes to pass through; the
// first is the standard table.
constexpr std::array<std::array<uint32_t, 256>, 8> MakeTables()
{
    std::array<std::array<uint32_t, 256>, 8> t{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (int k = 1; k < 8; ++k)
    {
        for (uint32_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
    }
    return t;
}

constexpr std::array<std::array<uint32_t, 256>, 8> kTables = MakeTables();

inline uint32_t UpdateByte(uint32_t crc, uint32_t byte)
{
    return (crc >> 8) ^ kTables[0][(crc ^ byte) & 0xFFu];
}

uint32_t UpdateAligned(uint32_t crc, const uint8_t* p, size_t count)
{
    for (; count >= 8; count -= 8, p += 8)
    {
        uint32_t lo = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        crc = kTables[7][lo & 0xFFu] ^ kTables[6][(lo >> 8) & 0xFFu] ^ kTables[5][(lo >> 16) & 0xFFu] ^
              kTables[4][lo >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^ kTables[0][p[7]];
    }
    for (; count > 0; --count)
        crc = UpdateByte(crc, *p++);
    return crc;
}
}  // namespace

const uint32_t cCRC::s_nCRCTable[256] = {
#define C_CRC_ROW(i) kTables[0][i], kTables[0][i + 1], kTables[0][i + 2], kTables[0][i + 3]
#define C_CRC_ROWS(i) C_CRC_ROW(i), C_CRC_ROW(i + 4), C_CRC_ROW(i + 8), C_CRC_ROW(i + 12)
    C_CRC_ROWS(0), C_CRC_ROWS(16), C_CRC_ROWS(32), C_CRC_ROWS(48),
    C_CRC_ROWS(64), C_CRC_ROWS(80), C_CRC_ROWS(96), C_CRC_ROWS(112),
    C_CRC_ROWS(128), C_CRC_ROWS(144), C_CRC_ROWS(160), C_CRC_ROWS(176),
    C_CRC_ROWS(192), C_CRC_ROWS(208), C_CRC_ROWS(224), C_CRC_ROWS(240),
#undef C_CRC_ROWS
#undef C_CRC_ROW
};

uint32_t cCRC::Update(uint32_t crc, const void* data, size_t size)
{
    return size ? UpdateAligned(crc, static_cast<const uint8_t*>(data), size) : crc;
}

uint32_t cCRC::Calc(const void* data, int firstBit, int endBit, uint32_t crc)
{
    if (firstBit >= endBit || firstBit < 0)
        return crc;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const int groups = (endBit - firstBit) / 8;
    const int rest = (endBit - firstBit) % 8;
    const uint8_t* p = bytes + firstBit / 8;
    const int shift = firstBit % 8;
    if (shift == 0)
    {
        crc = UpdateAligned(crc, p, groups);
        p += groups;
    }
    else
    {
        // Each group spans two bytes, both inside the range. The groups are
        // assembled a chunk at a time and then run through the fast path.
        uint8_t chunk[256];
        for (int left = groups; left > 0;)
        {
            const int count = left < int(sizeof chunk) ? left : int(sizeof chunk);
            for (int i = 0; i < count; ++i, ++p)
                chunk[i] = static_cast<uint8_t>((uint32_t(p[0]) >> shift) | (uint32_t(p[1]) << (8 - shift)));
            crc = UpdateAligned(crc, chunk, count);
            left -= count;
        }
    }
    uint32_t last = 0;
    if (rest != 0)
    {
        // The remaining bits start at bit `shift` of *p and may reach into
        // the next byte only when they are still inside the range.
        uint32_t bits = uint32_t(p[0]) >> shift;
        if (shift + rest > 8)
            bits |= uint32_t(p[1]) << (8 - shift);
        last = bits & ((1u << rest) - 1u);
    }
    return ~UpdateByte(crc, last);
}
