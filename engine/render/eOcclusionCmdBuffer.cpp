/*
 * Records rendering commands into a chain of pool chunks for the rasterizer to read later. The
 * setters and AddStrip ask Reserve for room and fill the quad words it returns; Reserve also links
 * further chunks and closes the stream when the pool fails. Begin must come before the first
 * command and End after the last, as the reader stops at the end command.
 */
#include "engine/render/eOcclusionCmdBuffer.h"

#include "core/cMemPool.h"
#include "engine/geom/eGeom.h"

namespace
{
eOcclusionCmdBuffer::eQuadWord* AllocChunk()
{
    void* p = eGeom::s_geomMgrPool.GetAllocator()->Malloc(eOcclusionCmdBuffer::kChunkBytes, 16, nullptr, 0);
    auto* chunk = static_cast<eOcclusionCmdBuffer::eQuadWord*>(p);
    // The header must be valid at once: the reader steps over a no-op, and FreeCommandBuffer takes
    // anything but a link as the last chunk.
    if (chunk)
        chunk[0] = {{eOcclusionCmdBuffer::kNop, 0, 0, 0}};
    return chunk;
}

void PutVec(eOcclusionCmdBuffer::eQuadWord& q, const mVec4& v)
{
    q.w[0] = eOcclusionCmdBuffer::FloatBits(v.x);
    q.w[1] = eOcclusionCmdBuffer::FloatBits(v.y);
    q.w[2] = eOcclusionCmdBuffer::FloatBits(v.z);
    q.w[3] = eOcclusionCmdBuffer::FloatBits(v.w);
}
} // namespace

void eOcclusionCmdBuffer::FreeCommandBuffer(eQuadWord* first)
{
    for (eQuadWord* chunk = first; chunk;)
    {
        // The link lives inside the chunk, so it is read before the chunk is freed.
        eQuadWord* next = chunk[0].w[0] == kLink ? static_cast<eQuadWord*>(GetAddress(chunk[0])) : nullptr;
        cMemPool::FreePtr(chunk);
        chunk = next;
    }
}

void eOcclusionCmdBuffer::Reset()
{
    FreeCommandBuffer(m_pFirst);
    m_pFirst = m_pCurrent = m_pWrite = nullptr;
}

void eOcclusionCmdBuffer::Begin()
{
    Reset();
    m_pFirst = m_pCurrent = AllocChunk();
    m_pWrite = m_pFirst ? m_pFirst + 1 : nullptr;
}

eOcclusionCmdBuffer::eQuadWord* eOcclusionCmdBuffer::Reserve(int k)
{
    if (!m_pWrite)
        return nullptr;
    // The extra 1 keeps a quad word for a jump or an end. At offset 1020 a viewport command of 3
    // still fits and leaves quad word 1023; a matrix command of 5 opens a new chunk. A command
    // above 1022 would not fit even an empty chunk; the longest here is a strip of 253.
    if ((m_pWrite - m_pCurrent) + k + 1 > kChunkQuadWords)
    {
        eQuadWord* chunk = AllocChunk();
        if (!chunk)
        {
            // Every command left room for one more quad word.
            *m_pWrite = {{kEnd, 0, 0, 0}};
            m_pWrite = nullptr;
            return nullptr;
        }
        *m_pWrite = {{kJump, 0, 0, 0}};
        m_pCurrent[0] = {{kLink, 0, 0, kChunkBytes}};
        PutAddress(m_pCurrent[0], chunk);
        m_pCurrent = chunk;
        m_pWrite = chunk + 1;
    }
    eQuadWord* q = m_pWrite;
    m_pWrite += k;
    return q;
}

void eOcclusionCmdBuffer::SetTarget(float* depth, unsigned width, unsigned height)
{
    if (eQuadWord* q = Reserve(1))
    {
        *q = {{kSetTarget, 0, 0, (width & 0xFFFFu) | ((height & 0xFFFFu) << 16)}};
        // The command holds the address and not the depths, so the array must outlive the run.
        PutAddress(*q, depth);
    }
}

void eOcclusionCmdBuffer::SetClear(float depth)
{
    if (eQuadWord* q = Reserve(1))
        *q = {{kClear, FloatBits(depth), 0, 0}};
}

void eOcclusionCmdBuffer::SetViewport(const mVec4& scale, const mVec4& offset)
{
    if (eQuadWord* q = Reserve(3))
    {
        q[0] = {{kSetViewport, 0, 0, 0}};
        PutVec(q[1], scale);
        PutVec(q[2], offset);
    }
}

void eOcclusionCmdBuffer::PutMatrix(uint32_t opcode, const mMatrix4& m)
{
    if (eQuadWord* q = Reserve(5))
    {
        q[0] = {{opcode, 0, 0, 0}};
        for (int i = 0; i < 4; ++i)
            PutVec(q[1 + i], m[i]);
    }
}

void eOcclusionCmdBuffer::SetWorldToClip(const mMatrix4& m) { PutMatrix(kSetWorldToClip, m); }

void eOcclusionCmdBuffer::SetLocalToWorld(const mMatrix4& m) { PutMatrix(kSetLocalToWorld, m); }

void eOcclusionCmdBuffer::AddStrip(const mVec4* vertices, int count, unsigned clipMask)
{
    for (int first = 0; first < count; first += kMaxStripVertices)
    {
        // 600 vertices become strips of 252, 252 and 96. If room runs out between them, those
        // already written stay in the stream.
        const int n = count - first < kMaxStripVertices ? count - first : kMaxStripVertices;
        eQuadWord* q = Reserve(1 + n);
        if (!q)
            return;
        q[0] = {{kStrip, static_cast<uint32_t>(n), clipMask, 0}};
        for (int i = 0; i < n; ++i)
            PutVec(q[1 + i], vertices[first + i]);
    }
}

void eOcclusionCmdBuffer::End()
{
    if (eQuadWord* q = Reserve(1))
        *q = {{kEnd, 0, 0, 0}};
}
