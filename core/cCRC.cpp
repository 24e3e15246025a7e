#include "core/cCRC.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define C_CRC_HAVE_CLMUL 1
#endif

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

uint32_t UpdateTable(uint32_t crc, const uint8_t* p, size_t count)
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

#ifdef C_CRC_HAVE_CLMUL
// One lane moved forward by the distance k stands for, plus the next data.
__attribute__((target("pclmul,sse4.1"), always_inline)) inline __m128i Fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Folding with carry-less multiplication: four 128-bit lanes are folded
// forward 512 bits at a time, then into one lane, then 16 bytes at a time,
// and the last 128 bits are reduced to the register with a Barrett step.
// The constants are x^k mod P for the reflected polynomial at the fold
// distances (512 + 32 and 512 - 32 bits, 128 + 32 and 128 - 32 bits, 64
// bits), then P itself and floor(x^64 / P). Takes at least 64 bytes, a
// multiple of 16.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldClmul(uint32_t crc, const uint8_t* p, size_t count)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x00));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x10));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x20));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x30));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    p += 64;
    count -= 64;

    for (; count >= 64; p += 64, count -= 64)
    {
        x1 = Fold(x1, k1k2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x00)));
        x2 = Fold(x2, k1k2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x10)));
        x3 = Fold(x3, k1k2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x20)));
        x4 = Fold(x4, k1k2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x30)));
    }
    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    for (; count >= 16; p += 16, count -= 16)
        x1 = Fold(x1, k3k4, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));

    // 128 bits to 64, then to the 32-bit register.
    x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), x2);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), poly, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

uint32_t UpdateClmul(uint32_t crc, const uint8_t* p, size_t count)
{
    if (count < 64)
        return UpdateTable(crc, p, count);
    const size_t folded = count & ~size_t(15);
    return UpdateTable(FoldClmul(crc, p, folded), p + folded, count - folded);
}
#endif

using UpdateFn = uint32_t (*)(uint32_t, const uint8_t*, size_t);

uint32_t UpdateFirst(uint32_t crc, const uint8_t* p, size_t count);

// The path is chosen once, on the first call (which may come before main).
std::atomic<UpdateFn> g_update{UpdateFirst};

uint32_t UpdateFirst(uint32_t crc, const uint8_t* p, size_t count)
{
    UpdateFn chosen = UpdateTable;
#ifdef C_CRC_HAVE_CLMUL
    __builtin_cpu_init();
    if (__builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"))
        chosen = UpdateClmul;
#endif
    g_update.store(chosen, std::memory_order_relaxed);
    return chosen(crc, p, count);
}

inline uint32_t UpdateAligned(uint32_t crc, const uint8_t* p, size_t count)
{
    return g_update.load(std::memory_order_relaxed)(crc, p, count);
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
        // Eight groups at a time come from nine bytes: the little-endian
        // word shifted down with the ninth byte's low bits on top.
        alignas(16) uint8_t chunk[1024];
        for (int left = groups; left > 0;)
        {
            const int count = left < int(sizeof chunk) ? left : int(sizeof chunk);
            int i = 0;
            for (; i + 8 <= count; i += 8, p += 8)
            {
                uint64_t word;
                std::memcpy(&word, p, 8);
                if constexpr (std::endian::native == std::endian::big)
                    word = __builtin_bswap64(word);
                word = (word >> shift) | (uint64_t(p[8]) << (64 - shift));
                if constexpr (std::endian::native == std::endian::big)
                    word = __builtin_bswap64(word);
                std::memcpy(chunk + i, &word, 8);
            }
            for (; i < count; ++i, ++p)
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
