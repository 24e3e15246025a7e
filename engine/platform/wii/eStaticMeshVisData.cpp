/*
 * Allocates, loads, checks and copies the vertex arrays and display lists that the graphics
 * processor reads directly. Loading puts the stored big-endian values into 32-byte aligned memory
 * without swapping them, and writes them back from the data cache. The validity check then walks
 * each display list command by command and tests every index against the arrays, because drawing
 * does not test them again. An eStaticMeshVisData owns its arrays and lists, so its destructor
 * also cleans up after a load or a clone that stopped half way.
 */
#include "engine/platform/wii/eStaticMeshVisData.h"

#include "core/cEndian.h"
#include "core/cMemPool.h"
#include "core/cPlatformMalloc.h"
#include "core/cReadBlock.h"
#include "engine/platform/wii/eNormalTable.h"
#include "engine/platform/wii/eVideo.h"
#include "sdk/gx/GXTypes.h"
#include "sdk/os/OSCache.h"

#include <cstring>

namespace
{
constexpr uint8_t kNoOp = 0x00;
// A draw command's low three bits name the vertex format and its high five the primitive: 0x91 is
// triangles (0x90) in format 1.
constexpr uint8_t kFormatMask = 0x07;
constexpr uint8_t kPrimitiveMask = 0xF8;

bool IsPrimitive(uint8_t code)
{
    switch (code)
    {
    case GX_QUADS:
    case GX_TRIANGLES:
    case GX_TRIANGLESTRIP:
    case GX_TRIANGLEFAN:
    case GX_LINES:
    case GX_LINESTRIP:
    case GX_POINTS:
        return true;
    default:
        return false;
    }
}

// Index i from the first element lies inside an array of count elements.
bool Inside(int32_t first, uint32_t index, int count)
{
    // Summed in 64 bits so that a large first cannot overflow. With first 10 and index 5 the array
    // needs at least 16 elements.
    return static_cast<int64_t>(first) + index < count;
}

// Sets out the arrays as eStaticModel::Draw binds them, so the two must change together. Colours
// share the first vertex with positions, while normals count from the start of the table. With no
// colours, a list that has any vertex fails.
bool IsListValid(const eStaticMeshVisData& data, const eStaticMeshVisTriList& list)
{
    if (list.m_nFirstVertex < 0 || list.m_nFirstTexCoord < 0 || (list.m_nDisplayListSize && !list.m_pDisplayList))
        return false;
    eDisplayListArrays arrays;
    arrays.format = GX_VTXFMT1;
    arrays.firstPosition = list.m_nFirstVertex;
    arrays.numPositions = data.GetNumVertices();
    arrays.numNormals = eNormalTable::kNumNormals;
    arrays.firstColor = list.m_nFirstVertex;
    arrays.numColors = data.GetNumColors();
    arrays.firstTexCoord = list.m_nFirstTexCoord;
    arrays.numTexCoords = data.GetNumTexCoords();
    return eIsDisplayListValid(list.m_pDisplayList, list.m_nDisplayListSize, arrays);
}

} // namespace

// Steps through the list: a no-op is one byte, a draw command is one byte, a 16-bit vertex count
// and the vertices. Three format 1 vertices take 1 + 2 + 3 * 7 = 24 bytes, and no-ops may fill the
// rest up to 32. An empty list is valid.
bool eIsDisplayListValid(const uint8_t* list, uint32_t size, const eDisplayListArrays& arrays)
{
    if (arrays.format != GX_VTXFMT0 && arrays.format != GX_VTXFMT1)
        return false;
    if ((size && !list) || arrays.firstPosition < 0 || arrays.firstNormal < 0 || arrays.firstColor < 0 ||
        arrays.firstTexCoord < 0)
        return false;
    // Format 1 takes its normal by an 8-bit index, format 0 by a 16-bit one.
    const bool wideNormal = arrays.format == GX_VTXFMT0;
    // Format 0 has four 16-bit indices, so 8 bytes; the 8-bit normal makes format 1 one byte
    // shorter.
    const unsigned vertexSize = wideNormal ? 8 : eStaticMeshVisData::kListVertexSize;
    const uint8_t* p = list;
    const uint8_t* end = p + size;
    while (p < end)
    {
        const uint8_t command = *p++;
        if (command == kNoOp)
            continue;
        if ((command & kFormatMask) != arrays.format || !IsPrimitive(command & kPrimitiveMask) || end - p < 2)
            return false;
        const uint32_t count = cLoadBE16(p);
        p += 2;
        // Checked for the whole command at once, so the loop below can read its vertices without
        // testing the end again.
        if (static_cast<uint64_t>(end - p) < static_cast<uint64_t>(count) * vertexSize)
            return false;
        for (uint32_t v = 0; v < count; ++v, p += vertexSize)
        {
            const uint32_t normal = wideNormal ? cLoadBE16(p + 2) : p[2];
            // Colour and texture coordinate follow the normal, at bytes 3 and 5 in format 1 and at
            // 4 and 6 in format 0.
            const uint8_t* rest = p + (wideNormal ? 4 : 3);
            if (!Inside(arrays.firstPosition, cLoadBE16(p), arrays.numPositions) ||
                !Inside(arrays.firstNormal, normal, arrays.numNormals) ||
                !Inside(arrays.firstColor, cLoadBE16(rest), arrays.numColors) ||
                !Inside(arrays.firstTexCoord, cLoadBE16(rest + 2), arrays.numTexCoords))
                return false;
        }
    }
    return true;
}

uint8_t* eAllocGraphicsData(cMemPool* pool, uint32_t size)
{
    // 33 bytes become 64. A size within 31 of the 32-bit limit wraps to 0 and is refused by the
    // next test, as is a size of 0.
    const uint32_t padded = (size + 31u) & ~31u;
    if (padded < size || padded == 0)
        return nullptr;
    void* block = pool ? pool->GetAllocator()->Malloc(padded, 32, "graphics data", __LINE__)
                       : cPlatformMalloc(padded, 32, false);
    // Zero is the no-op command, so the padding after a display list does nothing when it is run.
    if (block)
        std::memset(block, 0, padded);
    return static_cast<uint8_t*>(block);
}

cMemPool* eGetVideoPool(cMemPool* pool)
{
    void* video = nullptr;
    return pool && pool->GetValue(eVideo::GetVideoPoolId(), &video) ? static_cast<cMemPool*>(video) : nullptr;
}

uint8_t* eCopyGraphicsData(cMemPool* pool, const uint8_t* source, uint32_t size)
{
    if (!source)
        return nullptr;
    uint8_t* copy = eAllocGraphicsData(pool, size);
    if (copy)
        std::memcpy(copy, source, size);
    return copy;
}

bool eReadGraphicsArray(cReadBlock& block, cMemPool* pool, uint8_t** data, uint32_t* count)
{
    int32_t n = 0;
    if (!block.Read(n) || n < 0 || !block.CanHold(static_cast<uint32_t>(n), 2))
        return false;
    *count = static_cast<uint32_t>(n);
    if (n == 0)
        return true;
    // Cannot overflow: the largest signed count doubled still fits in 32 bits.
    const uint32_t bytes = static_cast<uint32_t>(n) * 2;
    *data = eAllocGraphicsData(pool, bytes);
    // The buffer already belongs to the caller's pointer here, so after a short read the caller
    // has to free it.
    if (!*data || block.ReadBytes(*data, bytes) != bytes)
        return false;
    DCStoreRangeNoSync(*data, bytes);
    return true;
}

eStaticMeshVisData::~eStaticMeshVisData()
{
    for (int i = 0; i < m_triLists.GetSize(); ++i)
        cMemPool::FreePtr(m_triLists[i].m_pDisplayList);
    cMemPool::FreePtr(m_pPositions);
    cMemPool::FreePtr(m_pTexCoords);
    cMemPool::FreePtr(m_pColors);
}

bool eStaticMeshVisData::IsValid() const
{
    // The 16-bit fields are added as int, so 65535 + 1 gives 65536 and does not wrap to 0.
    for (int i = 0; i < m_triGroups.GetSize(); ++i)
        if (m_triGroups[i].m_nFirstList + m_triGroups[i].m_nNumLists > m_triLists.GetSize())
            return false;
    for (int i = 0; i < m_triLists.GetSize(); ++i)
        if (!IsListValid(*this, m_triLists[i]))
            return false;
    return true;
}

eStaticMeshVisData* eStaticMeshVisData::Clone(cMemPool* pool) const
{
    eStaticMeshVisData* copy = pool ? cPoolNew<eStaticMeshVisData>(pool) : new eStaticMeshVisData;
    if (!copy)
        return nullptr;
    copy->m_triGroups = m_triGroups;
    const int lists = m_triLists.GetSize();
    // Null display lists let the destructor run on a copy whose loop stopped early.
    copy->m_triLists.SetSize(lists, eStaticMeshVisTriList{0, 0, nullptr, 0});
    bool ok = copy->m_triGroups.GetSize() == m_triGroups.GetSize() && copy->m_triLists.GetSize() == lists;
    for (int i = 0; ok && i < lists; ++i)
    {
        const eStaticMeshVisTriList& list = m_triLists[i];
        eStaticMeshVisTriList& out = copy->m_triLists[i];
        // This also copies the source's display list pointer, which the next line must replace:
        // left in place, both objects would free it.
        out = list;
        out.m_pDisplayList = eCopyGraphicsData(pool, list.m_pDisplayList, list.m_nDisplayListSize);
        // A null copy is a failure only when the source had a display list.
        ok = out.m_pDisplayList || !list.m_pDisplayList;
    }
    copy->m_pPositions = eCopyGraphicsData(pool, m_pPositions, m_nPositions * 2);
    copy->m_nPositions = m_nPositions;
    copy->m_pTexCoords = eCopyGraphicsData(pool, m_pTexCoords, m_nTexCoords * 2);
    copy->m_nTexCoords = m_nTexCoords;
    copy->m_pColors = eCopyGraphicsData(pool, m_pColors, m_nColors * 2);
    copy->m_nColors = m_nColors;
    ok = ok && (copy->m_pPositions || !m_pPositions) && (copy->m_pTexCoords || !m_pTexCoords) &&
         (copy->m_pColors || !m_pColors);
    if (!ok)
    {
        delete copy;
        return nullptr;
    }
    return copy;
}
