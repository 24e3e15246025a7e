#pragma once
// Enumerations shared by the stored audio objects.
#include <cstdint>

struct eSoundEnum
{
    // How a sound fades between its minimum and maximum distance (t runs
    // from 0 to 1 over that range). Other values do not attenuate.
    enum eAttenuationCurve : int32_t
    {
        kLogarithmic = 0, // -96 dB over the range
        kLinear = 1,
        kQuadratic = 2,   // 1 - t^2
        kQuartic = 3,     // 1 - t^4
        kExponential = 4, // e^(-10 t)
    };
};
