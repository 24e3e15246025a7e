#pragma once
// Rounds value up to a multiple of alignment (value itself for an alignment
// of 0 or less).
inline unsigned cAlign(unsigned value, int alignment)
{
    if (alignment <= 0)
        return value;
    const unsigned long long a = static_cast<unsigned>(alignment);
    return static_cast<unsigned>(a * ((value + a - 1) / a));
}
