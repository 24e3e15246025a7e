#include "engine/audio/eVol_dB.h"

#include <cmath>

float eVol_dB::FromLinear(float v)
{
    // A NaN level counts as silence too.
    if (!(v > fMinus96dB_Vol))
        return fMinus96dB;
    return 10.0f * std::log10(v);
}

float eVol_dB::ToLinear(float dB)
{
    const float v = std::pow(10.0f, 0.1f * dB);
    return v > fMinus96dB_Vol ? v : 0.0f;
}
