/*
 * Builds batches of vertices directly in display-list memory, so that drawing a batch is one call
 * with no copying. Begin checks the request, reserves the chunk and sets one write pointer per
 * attribute; the Add functions store big-endian values and step their own pointer by a whole
 * vertex; End fills missing positions and writes the data cache back to memory; Draw calls the
 * chunk. End must come before Draw, since the graphics processor reads main memory and not the
 * cache. After a failed Begin the pointers are null and the other calls do nothing.
 */
#include "engine/platform/wii/eVertChunk.h"

#include "core/cEndian.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "sdk/gx/GX.h"
#include "sdk/os/OSCache.h"

namespace
{
// Position fills bytes 0 to 11 of a vertex, colour 12 to 15 and the texture coordinate 16 to 23.
constexpr uint32_t kColorOffset = 12;
constexpr uint32_t kTexCoordOffset = 16;
} // namespace

bool eVertChunk::Begin(eVertChunkType type, int count, int, unsigned components, unsigned)
{
    *this = eVertChunk();
    if (!(components & kPosition) || (components & kCustomMask) || count < 0)
        return false;
    static constexpr GXPrimitive kPrimitive[] = {GX_QUADS, GX_TRIANGLESTRIP, GX_TRIANGLEFAN, GX_TRIANGLES, GX_LINES};
    // Widened to 64 bits so that a huge count cannot wrap: 4 * 1073741824 could come out as 0 in
    // 32 bits and pass the limit below.
    const int64_t n = count;
    int64_t vertices = 0;
    switch (type)
    {
    case kQuads: vertices = 4 * n; break;
    case kTriangleStrip:
    case kTriangleFan: vertices = n + 2; break;
    case kTriangles: vertices = 3 * n; break;
    case kLines: vertices = 2 * n; break;
    default: return false;
    }
    if (vertices > eDisplayList::kMaxVertices)
        return false;
    uint8_t* chunk = nullptr;
    // The enumerator's value indexes the table, so the table's order must follow eVertChunkType.
    uint8_t* first = eDisplayList::AllocateVertices(kPrimitive[type], GX_VTXFMT2, static_cast<int>(vertices), &chunk);
    if (!first)
        return false;

    m_pChunk = chunk;
    m_nVertexCount = static_cast<int32_t>(vertices);
    m_nPrimitive = kPrimitive[type];
    m_nFrame = static_cast<uint16_t>(eVideo::s_nCurFrame);
    m_pPositionStart = m_pPosition = first;
    m_pColorStart = m_pColor = first + kColorOffset;
    m_pTexCoordStart = m_pTexCoord = first + kTexCoordOffset;
    m_pEnd = first + vertices * eDisplayList::kVertexSize;
    // What the chunk will not be given: white, at (0, 0).
    if (!(components & kColor))
        for (uint8_t* p = m_pColorStart; p < m_pEnd; p += eDisplayList::kVertexSize)
            cStoreBE32(p, 0xFFFFFFFFu);
    if (!(components & kTexCoord))
        for (uint8_t* p = m_pTexCoordStart; p < m_pEnd; p += eDisplayList::kVertexSize)
        {
            cStoreBEFloat(p, 0.0f);
            cStoreBEFloat(p + 4, 0.0f);
        }
    return true;
}

void eVertChunk::AddPosition(const mVec3& position)
{
    uint8_t* p = m_pPosition;
    if (p >= m_pEnd)
        return;
    cStoreBEFloat(p, position.x);
    cStoreBEFloat(p + 4, position.y);
    cStoreBEFloat(p + 8, position.z);
    m_pPosition = p + eDisplayList::kVertexSize;
}

void eVertChunk::AddColor(unsigned int rgba)
{
    uint8_t* p = m_pColor;
    if (p >= m_pEnd)
        return;
    cStoreBE32(p, rgba);
    m_pColor = p + eDisplayList::kVertexSize;
}

void eVertChunk::AddTexCoord(const mVec2& coord)
{
    uint8_t* p = m_pTexCoord;
    if (p >= m_pEnd)
        return;
    cStoreBEFloat(p, coord.x);
    cStoreBEFloat(p + 4, coord.y);
    m_pTexCoord = p + eDisplayList::kVertexSize;
}

void eVertChunk::End(eChunkHandle* handle)
{
    if (!m_pChunk)
        return;
    // Positions the chunk was not given (those of AddPosition(int, ...),
    // which this format cannot hold) are the origin: their triangles have
    // no area and draw nothing.
    for (uint8_t* p = m_pPosition; p < m_pEnd; p += eDisplayList::kVertexSize)
    {
        cStoreBEFloat(p, 0.0f);
        cStoreBEFloat(p + 4, 0.0f);
        cStoreBEFloat(p + 8, 0.0f);
    }
    m_pPosition = m_pEnd;
    DCStoreRangeNoSync(m_pChunk, eDisplayList::GetChunkSize(m_nVertexCount));
    if (!handle)
        return;
    const eDisplayList* list = eDisplayList::s_pCurDisplayList;
    // A chunk 96 bytes past the base gives 3; the division is exact only for chunks on 32-byte
    // boundaries, which GXCallDisplayList requires too.
    handle->m_nOffset = static_cast<uint32_t>((m_pChunk - list->m_pBase) / 32);
    handle->m_nPrimitive = m_nPrimitive;
    handle->m_nVertexCount = static_cast<uint16_t>(m_nVertexCount);
    handle->m_nFrame = m_nFrame;
}

void eVertChunk::Draw(eDrawContext&) const
{
    if (!m_pChunk)
        return;
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatDirect);
    GXCallDisplayList(m_pChunk, eDisplayList::GetChunkSize(m_nVertexCount));
}
