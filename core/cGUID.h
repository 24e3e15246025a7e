#pragma once
// The permanent identity of a stored object: two 32-bit words, the high half
// first. (0, 0) is the null GUID.
#include <cstdint>

class cGUID
{
public:
    constexpr cGUID() = default;
    constexpr cGUID(uint32_t high, uint32_t low) : m_high(high), m_low(low) {}

    constexpr bool operator==(const cGUID& other) const { return m_high == other.m_high && m_low == other.m_low; }
    constexpr bool operator!=(const cGUID& other) const { return !(*this == other); }
    constexpr bool IsValid() const { return m_high != 0 || m_low != 0; }

    uint32_t m_high = 0;
    uint32_t m_low = 0;
};
