#pragma once
// Sets the given bits of a flag word when on is true and clears them otherwise.
#include <cstdint>

inline void cSetFlag(uint8_t& flags, uint8_t bits, bool on)
{
    flags = on ? static_cast<uint8_t>(flags | bits) : static_cast<uint8_t>(flags & ~bits);
}

inline void cSetFlag(uint16_t& flags, uint16_t bits, bool on)
{
    flags = on ? static_cast<uint16_t>(flags | bits) : static_cast<uint16_t>(flags & ~bits);
}

inline void cSetFlag(uint32_t& flags, uint32_t bits, bool on)
{
    flags = on ? (flags | bits) : (flags & ~bits);
}
