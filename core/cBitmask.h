#pragma once
// A 32-bit set of flag bits (collision masks, channel masks). It converts to
// unsigned int and copies as a plain word.
#include <cstdint>

class cBitmask
{
public:
    constexpr cBitmask() = default;
    constexpr cBitmask(unsigned int bits) : m_bits(bits) {}
    constexpr operator unsigned int() const { return m_bits; }

private:
    uint32_t m_bits = 0;
};
