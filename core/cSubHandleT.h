#pragma once
// A reference to an entry inside an owner object: the entry's index in the
// owner's entry array (bits 0-15) and a magic the owner chose when it made
// the entry (bits 16-31). Each entry stores its own full value, so a stale
// reference is recognised. 0 names no entry.
#include <cstdint>

template <class T>
class cSubHandleT
{
public:
    using tEntry = T;

    cSubHandleT() = default;
    cSubHandleT(uint32_t value) : m_value(value) {}

    operator uint32_t() const { return m_value; }
    bool operator==(const cSubHandleT& other) const { return m_value == other.m_value; }
    bool operator!=(const cSubHandleT& other) const { return m_value != other.m_value; }

    int GetIndex() const { return static_cast<int>(m_value & 0xFFFFu); }
    // Keeps the index and bit 31, clears bits 17-30 and sets bit 16.
    void ClearMagic() { m_value = (m_value & 0x8000FFFFu) | 0x10000u; }

private:
    uint32_t m_value = 0;
};
