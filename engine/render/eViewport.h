#pragma once
// A pixel rectangle of the frame buffer: x, y, width, height.
#include <cstdint>

class eViewport
{
public:
    eViewport() = default; // leaves the values unset
    eViewport(const eViewport&) = default;
    eViewport& operator=(const eViewport&) = default;
    constexpr eViewport(int32_t x, int32_t y, int32_t w, int32_t h) : m_x(x), m_y(y), m_w(w), m_h(h) {}

    bool operator==(const eViewport& o) const { return m_x == o.m_x && m_y == o.m_y && m_w == o.m_w && m_h == o.m_h; }
    bool operator!=(const eViewport& o) const { return !(*this == o); }

    int32_t m_x;
    int32_t m_y;
    int32_t m_w;
    int32_t m_h;
};
