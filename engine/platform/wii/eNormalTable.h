#pragma once
// The global table of unit normals that rigid display lists address with
// 8-bit normal indices: the 252 vertices of a frequency-5 geodesic sphere
// (an icosahedron with each edge split in five), built once at start-up.
// Entry 0 is (0, 0, 1); the order is fixed and shared with the data.
#include <cstdint>

class eNormalTable
{
public:
    static constexpr int kNumNormals = 252;

    struct eEntry
    {
        float x, y, z;
        uint32_t pad;
    };
    static_assert(sizeof(eEntry) == 16);

    // Host floats, for code on the processor.
    static const eEntry* const s_normalTable;
    // The same table as the graphics processor reads it: each entry x, y, z
    // as big-endian floats and a zero word, 16 bytes apart.
    static const uint8_t* const s_normalTableImage;
};
