#pragma once
// One contact point made from two support features: a point on the first
// feature handed to a feature function and one on the second, with the
// feature key that names them. The polygon clipper marks the points that lie
// on an inactive edge; such points never leave it.
#include "engine/collision/eContactFeature.h"
#include "math/mVec3.h"

struct eContactResult
{
    mVec3 pointA;
    mVec3 pointB;
    eContactFeature feature;
    bool discard = false;

    // A feature code: the kind in bits 12-15, the first id (or face id) and
    // the second id (or a running index) modulo 64 below it.
    static uint16_t Code(int kind, int first, int second)
    {
        return static_cast<uint16_t>(((unsigned(kind) & 0xFu) << 12) | ((unsigned(first) & 63u) << 6) |
                                     (unsigned(second) & 63u));
    }
    void SetCodes(uint16_t a, uint16_t b)
    {
        feature.codeA = a;
        feature.codeB = b;
    }
};
