#pragma once
// The console's draw data of a static mesh (its static visual record): the
// vertex arrays and display lists as the graphics processor reads them, and
// the triangle groups that pick the lists. Arrays and lists stay big-endian
// as on the disc, 32-byte aligned; counts and fields are in host order.
//
// Vertex format 1: position, normal, colour and texture coordinate by
// index (16, 8, 16 and 16 bits). Positions are three signed 16-bit values,
// texture coordinates two (11 fraction bits), colours one RGB565 value;
// normals index the global normal table.
#include "core/cArray.h"
#include "core/cPoolObject.h"
#include "sdk/gx/GXTypes.h"

#include <cstdint>

class cMemPool;
class cReadBlock;

struct eStaticMeshVisTriGroup
{
    uint16_t m_nFirstList;
    uint16_t m_nNumLists;
};

struct eStaticMeshVisTriList
{
    int32_t m_nFirstVertex;
    int32_t m_nFirstTexCoord;
    uint8_t* m_pDisplayList; // owned, 32-byte aligned, padded with no-ops to 32 bytes
    uint32_t m_nDisplayListSize;
};

struct eStaticMeshVisData : public cPoolObject
{
    // Bytes of one vertex in a display list of vertex format 1.
    static constexpr unsigned kListVertexSize = 7;

    eStaticMeshVisData() = default;
    // Frees the arrays and every list's display list.
    ~eStaticMeshVisData();
    eStaticMeshVisData(const eStaticMeshVisData&) = delete;
    eStaticMeshVisData& operator=(const eStaticMeshVisData&) = delete;

    int GetNumVertices() const { return static_cast<int>(m_nPositions / 3); }
    int GetNumTexCoords() const { return static_cast<int>(m_nTexCoords / 2); }
    int GetNumColors() const { return static_cast<int>(m_nColors); }

    // True when every display list holds only no-ops and draw commands of
    // vertex format 1 whose vertices lie whole inside the list, with
    // position, colour and texture indices inside their arrays (counted from
    // the list's first vertex and texture coordinate) and normal indices
    // inside the normal table; and every group's lists lie inside the lists.
    bool IsValid() const;
    // A deep copy in pool (the host heap without one); null when it cannot
    // be made.
    eStaticMeshVisData* Clone(cMemPool* pool) const;

    cArray<eStaticMeshVisTriGroup> m_triGroups;
    cArray<eStaticMeshVisTriList> m_triLists;
    // Counts are of 16-bit values.
    uint8_t* m_pPositions = nullptr;
    uint32_t m_nPositions = 0;
    uint8_t* m_pTexCoords = nullptr;
    uint32_t m_nTexCoords = 0;
    uint8_t* m_pColors = nullptr;
    uint32_t m_nColors = 0;
};

// The arrays a display list's indices reach: index i of an attribute reads
// element first + i of an array of num elements.
struct eDisplayListArrays
{
    // GX_VTXFMT1: position, normal, colour and texture indices of 16, 8, 16
    // and 16 bits; GX_VTXFMT0: all four of 16 bits.
    GXVtxFmt format = GX_VTXFMT1;
    int32_t firstPosition = 0;
    int numPositions = 0;
    int32_t firstNormal = 0;
    int numNormals = 0;
    int32_t firstColor = 0;
    int numColors = 0;
    int32_t firstTexCoord = 0;
    int numTexCoords = 0;
};
// True when the list of size bytes holds only no-ops and draw commands of
// the arrays' vertex format (format 0 or 1) whose vertices lie whole inside
// the list and whose indices all reach inside their arrays.
bool eIsDisplayListValid(const uint8_t* list, uint32_t size, const eDisplayListArrays& arrays);

// Graphics memory: size bytes 32-byte aligned from pool's allocator (the
// host heap without a pool), padded with zeros to a multiple of 32; null
// when it cannot be had. Freed with cMemPool::FreePtr.
uint8_t* eAllocGraphicsData(cMemPool* pool, uint32_t size);
// A copy of size bytes of graphics memory in pool (as eAllocGraphicsData);
// null for null, or when it cannot be had.
uint8_t* eCopyGraphicsData(cMemPool* pool, const uint8_t* source, uint32_t size);
// A stored run of 16-bit values: a signed count, then the values as they
// stand, into graphics memory of pool (nothing for a count of 0), written
// back from the data cache. False when the count is negative, more than
// the block holds, or the memory cannot be had.
bool eReadGraphicsArray(cReadBlock& block, cMemPool* pool, uint8_t** data, uint32_t* count);
// The video pool stored as a value of pool (under the video pool id); null
// without one.
cMemPool* eGetVideoPool(cMemPool* pool);
