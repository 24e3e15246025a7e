#pragma once
// A quantised position or scale key of a clip: three 16-bit integers, each
// worth integer x the clip's scale factor of the channel.
#include "math/mVec3.h"

#include <cstdint>

struct eAnimationClipVec3
{
    int16_t x, y, z;

    void Decode(float scale, mVec3* out) const
    {
        out->x = static_cast<float>(x) * scale;
        out->y = static_cast<float>(y) * scale;
        out->z = static_cast<float>(z) * scale;
    }
};

static_assert(sizeof(eAnimationClipVec3) == 6);
