#pragma once
// Display-list memory for the geometry the CPU builds every frame (sprites,
// text, particles, full-screen quads and the like). Two blocks alternate
// from frame to frame: chunks are written into the current one while the
// graphics processor reads the other (the previous frame's commands), so a
// chunk stays valid until its block is reused two flips later. Allocation is
// a bump pointer reset at each flip; nothing is allocated per chunk.
//
// A chunk is 32-byte aligned: a no-operation byte, the draw command byte
// (primitive | vertex format), the vertex count (16 bits), the vertices, and
// zero bytes up to the next multiple of 32.
#include "core/cMemPool.h"
#include "sdk/gx/GXTypes.h"

#include <cstdint>

class eDisplayList
{
public:
    // The draw command's 16-bit vertex count.
    static constexpr int kMaxVertices = 0xFFFF;
    static constexpr uint32_t kVertexSize = 24;

    // With n the configuration's dynamic-vertex budget, reserves
    // (24n + 512) x 2 + 1024 bytes and gives each list a block of 24n + 543
    // bytes rounded down to 32. False when the memory cannot be had.
    static bool Initialize();
    // Frees both blocks and releases the reserved memory.
    static void Uninitialize();
    // The other list becomes current and starts over at its base.
    static void Flip();

    // Bytes of a chunk of count vertices: 4 + 24 x count rounded up to 32.
    static uint32_t GetChunkSize(int count) { return (static_cast<uint32_t>(count) * kVertexSize + 35u) & ~31u; }
    // Reserves a chunk for count vertices in the current list and writes
    // its header; *chunk is the chunk and the result its first vertex. Null
    // (and *chunk null) when count is negative or above kMaxVertices, or
    // when the chunk would reach or pass the end of the block.
    static uint8_t* AllocateVertices(GXPrimitive primitive, GXVtxFmt format, int count, uint8_t** chunk);

    uint8_t* m_pBase = nullptr;
    uint8_t* m_pCurrent = nullptr;
    uint32_t m_nSize = 0;

    static eDisplayList s_displayList[2];
    static eDisplayList* s_pCurDisplayList;
    static cStaticMemPool s_pool; // "Dynamic Display List"
};
