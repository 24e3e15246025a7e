#pragma once
// Big-endian byte access for the graphics stand-in. Command streams, display
// lists and vertex data are laid out most significant byte first, as the
// graphics processor reads them. The stand-in sits below every other layer, so
// it carries its own small copy of these helpers.
#include <bit>
#include <cstdint>
#include <cstring>

namespace gx
{
inline uint16_t LoadBE16(const void* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap16(v) : v;
}

inline uint32_t LoadBE32(const void* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
}

inline uint64_t LoadBE64(const void* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
}

inline void StoreBE16(void* p, uint16_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap16(v);
    std::memcpy(p, &v, sizeof v);
}

inline void StoreBE32(void* p, uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap32(v);
    std::memcpy(p, &v, sizeof v);
}

inline void StoreBE64(void* p, uint64_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

inline uint64_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }
inline float BitsFloat(uint64_t v) { return std::bit_cast<float>(static_cast<uint32_t>(v)); }
inline uint64_t PtrBits(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
} // namespace gx
