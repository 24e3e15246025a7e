#pragma once
// Four values worked on at once (the rasteriser shades four pixels of a row
// together). Plain compiler vector types: on x86-64 they become SSE2
// instructions, or AVX2 ones inside a function built for AVX2 (everything
// here is always inlined, so it takes the instructions of its caller);
// elsewhere the compiler splits them. Every operation here gives, lane for
// lane, exactly what the same scalar operation gives. Not for callers of the
// graphics library.
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gx
{
typedef int32_t Lanes4i __attribute__((vector_size(16)));
typedef float Lanes4f __attribute__((vector_size(16)));

constexpr int kLanes = 4;

[[gnu::always_inline]] inline Lanes4i LanesOf(int32_t v) { return Lanes4i{v, v, v, v}; }
[[gnu::always_inline]] inline Lanes4f LanesOf(float v) { return Lanes4f{v, v, v, v}; }

[[gnu::always_inline]] inline Lanes4i LoadLanes(const int32_t* p)
{
    Lanes4i v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline Lanes4f LoadLanes(const float* p)
{
    Lanes4f v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void StoreLanes(int32_t* p, Lanes4i v) { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline void StoreLanes(float* p, Lanes4f v) { std::memcpy(p, &v, sizeof v); }

// The first `count` (1-4) values at p; the others 0.
[[gnu::always_inline]] inline Lanes4i LoadFirstLanes(const uint32_t* p, int count)
{
    if (count == kLanes)
    {
        Lanes4i v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    Lanes4i v = {};
    for (int i = 0; i < count; ++i)
        v[i] = int32_t(p[i]);
    return v;
}
// Writes the first `count` lanes of v to p.
[[gnu::always_inline]] inline void StoreFirstLanes(uint32_t* p, Lanes4i v, int count)
{
    if (count == kLanes)
    {
        std::memcpy(p, &v, sizeof v);
        return;
    }
    for (int i = 0; i < count; ++i)
        p[i] = uint32_t(v[i]);
}

[[gnu::always_inline]] inline Lanes4i MinLanes(Lanes4i a, Lanes4i b) { return a < b ? a : b; }
[[gnu::always_inline]] inline Lanes4i MaxLanes(Lanes4i a, Lanes4i b) { return a > b ? a : b; }
[[gnu::always_inline]] inline Lanes4i ClampLanes(Lanes4i v, int32_t lo, int32_t hi)
{
    return MinLanes(MaxLanes(v, LanesOf(lo)), LanesOf(hi));
}

// a * b where a, b and the product all lie in 0-65535: one 16-bit multiply
// (the high halves of the lanes are zero and stay so).
[[gnu::always_inline]] inline Lanes4i MulSmallLanes(Lanes4i a, Lanes4i b)
{
#if defined(__SSE2__)
    return Lanes4i(_mm_mullo_epi16(__m128i(a), __m128i(b)));
#else
    return a * b;
#endif
}

// Mask lanes (all bits set or none) of a comparison.
[[gnu::always_inline]] inline bool AnyLane(Lanes4i mask) { return (mask[0] | mask[1] | mask[2] | mask[3]) != 0; }
[[gnu::always_inline]] inline int CountLanes(Lanes4i mask) { return -(mask[0] + mask[1] + mask[2] + mask[3]); }

// Unsigned comparisons of 32-bit values through the signed ones.
[[gnu::always_inline]] inline Lanes4i Unsigned(Lanes4i v) { return v ^ LanesOf(int32_t(0x80000000u)); }

// Conversions of values known to fit: truncation towards zero and back.
[[gnu::always_inline]] inline Lanes4i TruncLanes(Lanes4f v) { return __builtin_convertvector(v, Lanes4i); }
[[gnu::always_inline]] inline Lanes4f FloatLanes(Lanes4i v) { return __builtin_convertvector(v, Lanes4f); }

// SafeFloor of each lane: NaN is 0, values beyond +-2^24 are held there.
[[gnu::always_inline]] inline Lanes4i SafeFloorLanes(Lanes4f v)
{
    const float limit = 16777216.0f;
    const Lanes4i inRange = (v > LanesOf(-limit)) & (v < LanesOf(limit));
    const Lanes4f held = inRange ? v : LanesOf(0.0f);
    const Lanes4i i = TruncLanes(held);
    const Lanes4i floor = i + (FloatLanes(i) > held); // a true comparison is -1
    const Lanes4i outside = (v <= LanesOf(-limit) ? LanesOf(-16777216) : LanesOf(0)) |
                            (v >= LanesOf(limit) ? LanesOf(16777216) : LanesOf(0));
    return inRange ? floor : outside;
}

// A colour value to a byte: 255 at or above 255, its truncation above 0,
// else (and for NaN) 0.
[[gnu::always_inline]] inline Lanes4i FloorToByteLanes(Lanes4f v)
{
    const Lanes4i top = v >= LanesOf(255.0f);
    const Lanes4i positive = v > LanesOf(0.0f);
    const Lanes4i t = TruncLanes(positive & ~top ? v : LanesOf(0.0f));
    return top ? LanesOf(255) : t;
}

// Signed division by two, rounding towards zero as C++ does.
[[gnu::always_inline]] inline Lanes4i HalveLanes(Lanes4i v) { return (v - (v < LanesOf(0))) >> 1; }

// Exact x / 255 for 0 <= x <= 65534.
[[gnu::always_inline]] inline Lanes4i Div255Lanes(Lanes4i x) { return (x + 1 + (x >> 8)) >> 8; }
} // namespace gx
