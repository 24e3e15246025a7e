#pragma once
// A peer's address: 20 bytes whose contents belong to the transport that
// made it. Copied and compared as five 32-bit words; the all-zero address
// names no peer (a message written once for several connections is written
// for it).
#include <cstdint>
#include <cstring>

class nwAddress
{
public:
    static constexpr int kSize = 20;

    nwAddress() = default;

    bool operator==(const nwAddress& other) const
    {
        for (int i = 0; i < kSize / 4; ++i)
            if (Word(i) != other.Word(i))
                return false;
        return true;
    }
    bool operator!=(const nwAddress& other) const { return !(*this == other); }
    bool IsZero() const { return *this == nwAddress(); }

    uint8_t* Bytes() { return m_bytes; }
    const uint8_t* Bytes() const { return m_bytes; }

private:
    uint32_t Word(int i) const
    {
        uint32_t w;
        std::memcpy(&w, m_bytes + 4 * i, 4);
        return w;
    }

    alignas(4) uint8_t m_bytes[kSize] = {};
};
static_assert(sizeof(nwAddress) == nwAddress::kSize);
