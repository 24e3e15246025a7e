#pragma once
// A quantised rotation key of a clip: the components x, y, z, w as 16-bit
// integers, each worth integer / 16384.
#include "math/mQuat.h"

#include <cstdint>

struct eAnimationClipQuat
{
    static constexpr float kUnit = 1.0f / 16384.0f;

    int16_t x, y, z, w;

    void Decode(mQuat* out) const
    {
        out->x = static_cast<float>(x) * kUnit;
        out->y = static_cast<float>(y) * kUnit;
        out->z = static_cast<float>(z) * kUnit;
        out->w = static_cast<float>(w) * kUnit;
    }
};

static_assert(sizeof(eAnimationClipQuat) == 8);
