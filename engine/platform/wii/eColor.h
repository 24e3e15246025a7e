#pragma once
// A packed colour: the 32-bit value 0xAARRGGBB. Files and streams store it as
// that value, big-endian (bytes alpha, red, green, blue).
#include "core/cSaturate.h"

#include <cstdint>

class eColor
{
public:
    constexpr eColor() = default;
    constexpr eColor(uint32_t argb) : m_color(argb) {}
    constexpr eColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
        : m_color((uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b)
    {
    }

    constexpr uint32_t GetARGB() const { return m_color; }
    constexpr uint8_t A() const { return static_cast<uint8_t>(m_color >> 24); }
    constexpr uint8_t R() const { return static_cast<uint8_t>(m_color >> 16); }
    constexpr uint8_t G() const { return static_cast<uint8_t>(m_color >> 8); }
    constexpr uint8_t B() const { return static_cast<uint8_t>(m_color); }

    // Red, green, blue, alpha as fractions of 255.
    void GetRGBA(float out[4]) const
    {
        out[0] = static_cast<float>(R()) / 255.0f;
        out[1] = static_cast<float>(G()) / 255.0f;
        out[2] = static_cast<float>(B()) / 255.0f;
        out[3] = static_cast<float>(A()) / 255.0f;
    }

    // The same colour with red in the most significant byte: red, green,
    // blue, alpha, the byte order of vertex colours.
    constexpr uint32_t GetABGR() const
    {
        return (uint32_t{R()} << 24) | (uint32_t{G()} << 16) | (uint32_t{B()} << 8) | A();
    }

    // Each fraction times 255, truncated and held to 0..255: 1.0 gives 255,
    // 0.5 gives 127, anything above 1 gives 255 and below 0 gives 0.
    void Set(float a, float r, float g, float b)
    {
        m_color = (uint32_t{ToByte(a)} << 24) | (uint32_t{ToByte(r)} << 16) | (uint32_t{ToByte(g)} << 8) | ToByte(b);
    }
    // Red, green and blue the same way; alpha stays.
    void Set(float r, float g, float b)
    {
        m_color = (m_color & 0xFF000000u) | (uint32_t{ToByte(r)} << 16) | (uint32_t{ToByte(g)} << 8) | ToByte(b);
    }

    // Alpha scaled by a factor in single precision, 255 x (alpha / 255 x f),
    // truncated; the low 8 bits of the result are kept.
    void ModulateAlpha(float f)
    {
        const float a = static_cast<float>(A()) * (1.0f / 255.0f) * f;
        SetA(static_cast<uint8_t>(cFloatToInt(255.0f * a) & 0xFF));
    }
    // Alpha scaled by m / 255 in integers, truncated.
    void ModulateAlpha(uint8_t m) { SetA(static_cast<uint8_t>(A() * m / 255)); }
    // Alpha becomes 255 x a, truncated and held to 0..255.
    void SetAlpha(float a) { SetA(ToByte(a)); }
    // Red, green and blue each times the other colour's, over 255,
    // truncated; alpha stays.
    void ModulateColor(eColor c)
    {
        *this = eColor(A(), static_cast<uint8_t>(R() * c.R() / 255), static_cast<uint8_t>(G() * c.G() / 255),
                       static_cast<uint8_t>(B() * c.B() / 255));
    }
    // Each of the four bytes times the other colour's, over 255, truncated.
    void Modulate(eColor c)
    {
        *this = eColor(static_cast<uint8_t>(A() * c.A() / 255), static_cast<uint8_t>(R() * c.R() / 255),
                       static_cast<uint8_t>(G() * c.G() / 255), static_cast<uint8_t>(B() * c.B() / 255));
    }

    constexpr bool operator==(const eColor& o) const { return m_color == o.m_color; }
    constexpr bool operator!=(const eColor& o) const { return m_color != o.m_color; }

    uint32_t m_color = 0;

private:
    static uint8_t ToByte(float f)
    {
        const int32_t v = cFloatToInt(f * 255.0f);
        return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    void SetA(uint8_t a) { m_color = (m_color & 0x00FFFFFFu) | (uint32_t{a} << 24); }
};
