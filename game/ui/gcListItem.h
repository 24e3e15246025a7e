#pragma once
// Items of the user interface's list data sources: pointer-sized tokens that
// carry 32 bits, a small integer or the bit pattern of a float, never an
// object's address. Only the low 32 bits count; a token whose bits are 0 is
// no item.
#include <bit>
#include <cstdint>

namespace gcListItem
{
inline void* FromBits(uint32_t bits)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(bits));
}
inline uint32_t Bits(const void* item)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item));
}
inline bool IsNone(const void* item)
{
    return Bits(item) == 0;
}
inline void* FromFloat(float value)
{
    return FromBits(std::bit_cast<uint32_t>(value));
}
inline float ToFloat(const void* item)
{
    return std::bit_cast<float>(Bits(item));
}
// The token of a number that may be 0: the number + 1, in 32 bits.
inline void* FromNumber(int32_t number)
{
    return FromBits(static_cast<uint32_t>(number) + 1u);
}
// The number a token of FromNumber carries; -1 for no item.
inline int32_t ToNumber(const void* item)
{
    return static_cast<int32_t>(Bits(item) - 1u);
}
} // namespace gcListItem
