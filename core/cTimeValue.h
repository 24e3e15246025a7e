#pragma once
// Time as a signed 32-bit count of ticks of 1/600 s. Frame steps are 20 ticks
// (1/30 s) or 10 ticks (1/60 s). Tick arithmetic wraps around at 32 bits.

class cOutStream;
class cInStream;

class cTimeValue
{
public:
    static constexpr int TICKS_PER_SECOND = 600;
    static constexpr float SECONDS_PER_TICK = 1.0f / 600.0f;

    cTimeValue() = default;
    cTimeValue(int ticks) : m_ticks(ticks) {}

    operator int() const { return m_ticks; }

    cTimeValue& operator+=(cTimeValue other)
    {
        m_ticks = static_cast<int>(static_cast<unsigned>(m_ticks) + static_cast<unsigned>(other.m_ticks));
        return *this;
    }
    cTimeValue& operator-=(cTimeValue other)
    {
        m_ticks = static_cast<int>(static_cast<unsigned>(m_ticks) - static_cast<unsigned>(other.m_ticks));
        return *this;
    }

    float GetSeconds() const { return static_cast<float>(m_ticks) * SECONDS_PER_TICK; }
    // seconds x 600 in single precision, truncated toward zero (saturating).
    static cTimeValue FromSeconds(float seconds);
    void SetSeconds(float seconds) { *this = FromSeconds(seconds); }

    // The tick count as a compact signed 32-bit field.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);

private:
    int m_ticks = 0;
};
