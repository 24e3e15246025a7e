#pragma once
// The per-frame memory that skinned models are skinned into on the main
// processor and drawn from: two buffers of positions (three signed 16-bit
// values, 6 bytes a vertex) and two of normals (three signed 8-bit values
// with 6 fraction bits, 3 bytes a vertex). A frame skins into and draws from
// the current buffer while the graphics processor may still read the other
// (the previous frame's); each flip swaps them and empties the new current
// one. Within a frame, groups take consecutive ranges in the order they are
// skinned.
//
// Skinning and drawing run in the frame's draw pass, the flip after it, on
// one thread at a time: nothing else touches the counters.
#include "core/cMemPool.h"

#include <cstdint>

class eSkinnedVertexCache
{
public:
    // A range's first vertex is kept in 16 bits: the capacity never exceeds
    // this.
    static constexpr int32_t kMaxVerts = 0x10000;
    // Without a configuration (the configuration's own default).
    static constexpr int32_t kDefaultVerts = 18432;
    static constexpr uint32_t kPosSize = 6;
    static constexpr uint32_t kNormSize = 3;

    // The pool's memory for a capacity of n vertices.
    static uint32_t GetPoolSize(int32_t n) { return 18u * static_cast<uint32_t>(n) + 1024u; }

    // Takes the configured capacity (clamped to 0..kMaxVerts) and gives the
    // cache's pool 18n + 1,024 bytes for two position buffers of 6n bytes and
    // two normal buffers of 3n bytes. False, with no capacity, when the
    // memory cannot be had. Buffer 0 is current and empty.
    static bool Initialize();
    // Frees the four buffers and the pool's memory; no capacity remains.
    static void Uninitialize();
    // The other buffer becomes current, and empty.
    static void Flip();

    // The next count vertices of the current buffer, its first vertex in
    // *first; false, with nothing taken, when they do not fit.
    static bool Allocate(int32_t count, int32_t* first);
    static uint8_t* GetPositions() { return s_pPosCache[s_nCurBuffer]; }
    static uint8_t* GetNormals() { return s_pNormCache[s_nCurBuffer]; }

    static int32_t s_nAllocatedVerts;
    static uint8_t* s_pPosCache[2];
    static uint8_t* s_pNormCache[2];
    static int32_t s_nCurBuffer;
    static int32_t s_nNext;
    static cStaticMemPool s_pool; // "Skinned Vertex Cache"
};
