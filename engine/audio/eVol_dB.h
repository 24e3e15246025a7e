#pragma once
// Levels in decibels of power.
class eVol_dB
{
public:
    // The linear level at and below which a level counts as -96 dB.
    static constexpr float fMinus96dB_Vol = 2.5e-10f;
    static constexpr float fMinus96dB = -96.0f;

    // 10 log10(v), or -96 at and below fMinus96dB_Vol.
    static float FromLinear(float v);
    // 10^(dB / 10); a result at or below fMinus96dB_Vol is 0.
    static float ToLinear(float dB);
};
