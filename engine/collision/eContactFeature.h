#pragma once
// The identity of one contact between two shapes, kept from one physics
// step to the next so that the contact handling finds the accumulated
// impulses of the same contact again. Nothing computes geometry from it.
//
// A feature code names a feature of one shape in 16 bits: bits 12-15 its
// kind (as eCollisionSupport numbers them), bits 6-11 its first vertex id
// or face id, bits 0-5 its second vertex id or a running index, each
// modulo 64.
#include <cstdint>

struct eContactFeature
{
    uint16_t codeA = 0;       // feature code on the first shape
    uint16_t codeB = 0;       // feature code on the second shape
    uint16_t subObjects = 0;  // sub-object index of the first shape (high byte) and of the second (low byte)
    uint16_t meshIndices = 0; // mesh index of the first shape (high byte) and of the second (low byte)

    bool operator==(const eContactFeature& other) const
    {
        return codeA == other.codeA && codeB == other.codeB && subObjects == other.subObjects &&
               meshIndices == other.meshIndices;
    }
    bool operator!=(const eContactFeature& other) const { return !(*this == other); }

    // Two byte-sized indices as one field: (a mod 256) in the high byte, (b
    // mod 256) in the low one.
    static uint16_t PackPair(unsigned a, unsigned b) { return static_cast<uint16_t>(((a & 0xFFu) << 8) | (b & 0xFFu)); }
};
