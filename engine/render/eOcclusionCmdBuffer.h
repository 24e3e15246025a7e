#pragma once
// The recorder of occlusion rendering: a stream of fixed 16-byte commands
// (quad words) in a chain of 16 KB chunks from the geom management pool,
// executed afterwards by the occlusion rasterizer (RunCmdBuffer).
//
// A chunk holds 1024 quad words. Its first quad word is its header: a no-op
// while the chunk is the last one, a link naming the next chunk once there
// is one. A command never straddles two chunks: when a command would leave
// no room for a jump, a new chunk is opened and the old one ends with a jump.
//
// Addresses are 64 bits wide here and take two words: a link keeps the next
// chunk's address in words 1-2 (low word first) and the chunk size in word
// 3; a set-target command keeps the depth array's address in words 1-2 and
// the width (low half) and height (high half) as 16-bit halves of word 3.
//
// When the pool cannot give a chunk, recording ends at the last whole
// command with an end command and every later command is dropped: the view
// renders fewer occluders, so nothing is wrongly hidden.
#include "math/mMatrix4.h"
#include "math/mVec4.h"

#include <cstdint>
#include <cstring>

class eOcclusionCmdBuffer
{
public:
    struct alignas(16) eQuadWord
    {
        uint32_t w[4];
    };

    enum eOpcode : uint32_t
    {
        kNop = 0,
        kLink = 1,
        kJump = 2,
        kEnd = 3,
        kSetTarget = 4,
        kClear = 5,
        kSetWorldToClip = 6,
        kSetLocalToWorld = 7,
        kSetViewport = 8,
        kStrip = 9,
    };

    static constexpr int kChunkQuadWords = 1024;
    static constexpr unsigned kChunkBytes = kChunkQuadWords * sizeof(eQuadWord);
    // The most vertices one strip command carries.
    static constexpr int kMaxStripVertices = 252;

    eOcclusionCmdBuffer() = default;
    ~eOcclusionCmdBuffer() { Reset(); }
    eOcclusionCmdBuffer(const eOcclusionCmdBuffer&) = delete;
    eOcclusionCmdBuffer& operator=(const eOcclusionCmdBuffer&) = delete;

    // Frees any chain held, then opens the first chunk.
    void Begin();
    void SetTarget(float* depth, unsigned width, unsigned height);
    void SetClear(float depth);
    void SetViewport(const mVec4& scale, const mVec4& offset);
    void SetWorldToClip(const mMatrix4& m);
    void SetLocalToWorld(const mMatrix4& m);
    // Appends the vertices as strip commands of at most 252 vertices each;
    // the rasterizer carries the strip across them. Nothing for no vertices.
    void AddStrip(const mVec4* vertices, int count, unsigned clipMask);
    void End();

    // Runs the stream through the reference rasterizer from the first chunk
    // (the console half). Nothing before Begin.
    void RunCmdBuffer() const;

    const eQuadWord* GetFirstChunk() const { return m_pFirst; }
    // Whether recording stopped because the pool had no chunk to give.
    bool IsTruncated() const { return m_pFirst && !m_pWrite; }

    // Frees a chain from its first chunk.
    static void FreeCommandBuffer(eQuadWord* first);

    // The address layout of link and set-target commands.
    static void PutAddress(eQuadWord& q, const void* p)
    {
        const uint64_t a = reinterpret_cast<uintptr_t>(p);
        q.w[1] = static_cast<uint32_t>(a);
        q.w[2] = static_cast<uint32_t>(a >> 32);
    }
    static void* GetAddress(const eQuadWord& q)
    {
        const uint64_t a = static_cast<uint64_t>(q.w[1]) | (static_cast<uint64_t>(q.w[2]) << 32);
        return reinterpret_cast<void*>(static_cast<uintptr_t>(a));
    }
    static uint32_t FloatBits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }
    static float BitsFloat(uint32_t u)
    {
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }

private:
    void Reset();
    // Room for a command of k quad words (a new chunk opened when needed);
    // null once recording has stopped.
    eQuadWord* Reserve(int k);
    void PutMatrix(uint32_t opcode, const mMatrix4& m);

    eQuadWord* m_pFirst = nullptr;
    eQuadWord* m_pCurrent = nullptr;
    // Null once the stream is closed by a failed chunk.
    eQuadWord* m_pWrite = nullptr;
};
