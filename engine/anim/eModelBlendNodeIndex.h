#pragma once
// Which blend parameter of a model drives one blend node of a playing
// animation: the index of a blend-node configuration in the model
// template's list and the index of an entry in it. (255, 255) names none.
#include <cstdint>

struct eModelBlendNodeIndex
{
    static constexpr uint8_t kNone = 255;

    uint8_t config = kNone;
    uint8_t entry = kNone;

    bool IsNone() const { return config == kNone && entry == kNone; }
};
