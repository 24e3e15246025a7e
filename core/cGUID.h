#pragma once
// The permanent identity of a stored object: two 32-bit words, the high half
// first. (0, 0) is the null GUID.
#include <cstdint>

class cInStream;
class cOutStream;
class cReadBlock;

class cGUID
{
public:
    constexpr cGUID() = default;
    constexpr cGUID(uint32_t high, uint32_t low) : m_high(high), m_low(low) {}

    constexpr bool operator==(const cGUID& other) const { return m_high == other.m_high && m_low == other.m_low; }
    constexpr bool operator!=(const cGUID& other) const { return !(*this == other); }
    constexpr bool IsValid() const { return m_high != 0 || m_low != 0; }

    // "%08X%08X": high half, then low half; out holds at least 17 characters.
    void GetText(char* out) const;
    // Parses up to 8 hexadecimal digits (either case) into the high half,
    // then up to 8 into the low half; a half that does not parse keeps its
    // value.
    void Set(const char* text);
    // Two u32 from an object-file block, high half first.
    bool Read(cReadBlock& block);
    // Bit streams: each half as a compact unsigned 32-bit value.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);

    uint32_t m_high = 0;
    uint32_t m_low = 0;
};
