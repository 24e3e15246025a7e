/*
 * Moves numbers between host order and big-endian bytes through memcpy, so the pointers need no
 * alignment, and reverses the bytes only on a little-endian host; the float and double versions
 * send their bit pattern through the integer ones.
 */
#pragma once
// Big-endian loads and stores. Every data file and the raw images written into
// bit streams and saves are big-endian; these convert to and from host order.
#include <bit>
#include <cstdint>
#include <cstring>

inline uint16_t cLoadBE16(const void* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    // On a little-endian host the bytes 12 34 are copied as 0x3412 and swapped to 0x1234; a
    // big-endian host returns the copy as it is.
    return std::endian::native == std::endian::little ? __builtin_bswap16(v) : v;
}

inline uint32_t cLoadBE32(const void* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
}

inline uint64_t cLoadBE64(const void* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
}

inline float cLoadBEFloat(const void* p) { return std::bit_cast<float>(cLoadBE32(p)); }
inline double cLoadBEDouble(const void* p) { return std::bit_cast<double>(cLoadBE64(p)); }

inline void cStoreBE16(void* p, uint16_t v)
{
    // v is the function's own copy, so swapping it in place leaves the caller's number alone.
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap16(v);
    std::memcpy(p, &v, sizeof v);
}

inline void cStoreBE32(void* p, uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap32(v);
    std::memcpy(p, &v, sizeof v);
}

inline void cStoreBE64(void* p, uint64_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

inline void cStoreBEFloat(void* p, float v) { cStoreBE32(p, std::bit_cast<uint32_t>(v)); }
inline void cStoreBEDouble(void* p, double v) { cStoreBE64(p, std::bit_cast<uint64_t>(v)); }
