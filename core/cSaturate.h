#pragma once
// Float-to-integer conversion as the console's processor does it: truncation
// toward zero, saturating at the limits of the target type, NaN giving the
// most negative value for signed targets and 0 for unsigned ones. Use this,
// never a bare cast, for any value that may be out of range.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

template <std::integral Int, std::floating_point Float>
constexpr Int cSaturate(Float value)
{
    using Limits = std::numeric_limits<Int>;
    if (value != value)
        return Limits::min();
    // The bounds as the float type sees them: min is exact (a power of two or
    // zero); max + 1 is a power of two, so "value >= max + 1" is exact too.
    constexpr Float lo = static_cast<Float>(Limits::min());
    constexpr Float hiExclusive = static_cast<Float>(Limits::max() / 2 + 1) * Float(2);
    if (value <= lo)
        return Limits::min();
    if (value >= hiExclusive)
        return Limits::max();
    return static_cast<Int>(value);
}

// An integer held at the limits of a narrower integer type.
template <std::integral Int, std::integral Wide>
constexpr Int cSaturate(Wide value)
{
    using Limits = std::numeric_limits<Int>;
    if (std::cmp_less(value, Limits::min()))
        return Limits::min();
    if (std::cmp_greater(value, Limits::max()))
        return Limits::max();
    return static_cast<Int>(value);
}

inline int32_t cFloatToInt(float value) { return cSaturate<int32_t>(value); }
inline uint32_t cFloatToUInt(float value) { return cSaturate<uint32_t>(value); }
