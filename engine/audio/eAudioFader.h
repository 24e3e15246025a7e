#pragma once
// A level that moves in decibels of power, one step per tick. Sound groups
// fade their volume and pause with it, buses their level and listeners
// their room crossfades.
#include "core/cTimeValue.h"

class cInStream;
class cOutStream;

class eAudioFader
{
public:
    // The largest step of a slew-limited fade, dB per tick.
    static constexpr float fFaderSlewLimit = 0.15f;

    // Moves toward a linear level (clamped to 0..1) over fadeTime ticks: the
    // first of fadeTime + 1 equal steps is taken at once. A slew-limited fade
    // steps at most fFaderSlewLimit dB a tick. A negative time counts as 0.
    void Set(float level, cTimeValue fadeTime, bool slewLimited);
    // Steps by dt ticks; true when the fade reached its target in this step.
    bool Update(cTimeValue dt);
    // The current level as a linear factor.
    float GetLinear() const;

    // Save form: fading, current, target, step.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);

    bool m_bFading = false;
    float m_fCurrent = 0.0f; // dB
    float m_fTarget = 0.0f;  // dB
    float m_fStep = 0.0f;    // dB per tick
};
