#pragma once
// The console's drawing data of a dynamic mesh: made in the video pool by
// the reader of the mesh's console block, owned by the mesh that read it
// and freed through the pool that holds it.
//
// Per mesh state and material group it holds the rigid (object) triangle
// lists, each following one node, and the skinned triangle lists, drawn
// from the vertices the processor skins for the group. Vertex arrays and
// display lists stay big-endian as on the disc, 32-byte aligned; counts and
// fields are in host order. Rigid lists draw in vertex format 1 (normals by
// 8-bit index into the normal table), skinned lists in format 0 (every
// attribute by 16-bit index; positions and normals index the group's
// skinned output).
#include "core/cArray.h"
#include "core/cPoolObject.h"
#include "math/mVec3.h"

#include <cstddef>
#include <cstdint>

class cReadBlock;

// A skinned vertex, 16 bytes as stored. The weights of bones beyond the
// vertex's weight count are ignored.
struct eDynamicMeshSkinVertex
{
    // Bind-pose position in units of the mesh's position scale.
    int16_t m_position[3];
    uint8_t m_nBone0;
    uint8_t m_nBone1;
    // Normal with 6 fraction bits (value / 64).
    int8_t m_normal[3];
    uint8_t m_nBone2;
    // Weights 0-2 (value / 255); a four-weight vertex's fourth is the rest of 1.
    uint8_t m_nWeights[3];
    uint8_t m_nBone3;

    // In the one-weight section, bytes 12-15 of a run's first vertex hold,
    // big-endian, the number of vertices (this one included) that use its
    // bone 0.
    int32_t GetRunLength() const;
};
static_assert(sizeof(eDynamicMeshSkinVertex) == 16, "a skin vertex is 16 bytes, as stored");
static_assert(offsetof(eDynamicMeshSkinVertex, m_nWeights) == 12, "the run length is bytes 12-15");

// One level of detail: its display list (32-byte aligned) and byte size.
struct eDynamicMeshDisplayList
{
    uint8_t* m_pData = nullptr;
    uint32_t m_nSize = 0;
};

// A rigid piece placed by one node's matrix.
struct eDynamicMeshObjectTriList
{
    static constexpr int kMaxDisplayLists = 4;

    // Kept with the list; drawing does not use them.
    mVec3 m_vFirst = mVec3::Zero();
    mVec3 m_vSecond = mVec3::Zero();
    // Its first vertex in the positions and rigid colours, and its first
    // pair of texture coordinates.
    int32_t m_nFirstVertex = 0;
    int32_t m_nFirstTexCoord = 0;
    int16_t m_nNodeIndex = 0;
    // 1 to 4: one display list per level of detail.
    int16_t m_nNumDisplayLists = 0;
    eDynamicMeshDisplayList m_displayLists[kMaxDisplayLists];

    // Reads the stored list: the two vectors, first vertex and texture
    // coordinate, node, display-list count, then per display list a spare
    // word, its byte size and its bytes, into memory from the pool that
    // holds the list (a list of size 0 gets memory and reads nothing).
    // False when the block ends first, the count is not 1-4, a size is more
    // than the block holds or memory cannot be had; lists already made stay
    // in the record for its owner to free.
    bool Read(cReadBlock& block);
};

// A skinned piece: its vertices are sorted by weight count, the 1-, 2-, 3-
// and 4-weight sections back to back from its first skin vertex.
struct eDynamicMeshSkinTriList
{
    static constexpr int kMaxDisplayLists = 4;

    int16_t m_nNumDisplayLists = 0;
    int32_t m_nFirstSkinVertex = 0;
    int32_t m_nFirstTexCoord = 0;
    int16_t m_nWeightCounts[4] = {0, 0, 0, 0};
    eDynamicMeshDisplayList m_displayLists[kMaxDisplayLists];

    // The four sections together.
    int64_t GetNumVertices() const
    {
        return static_cast<int64_t>(m_nWeightCounts[0]) + m_nWeightCounts[1] + m_nWeightCounts[2] + m_nWeightCounts[3];
    }
};

// One mesh state's triangle lists, indexed [material group][list].
struct eDynamicMeshState
{
    cArray<cArray<eDynamicMeshObjectTriList>> m_objectLists;
    cArray<cArray<eDynamicMeshSkinTriList>> m_skinLists;
};

struct eDynamicMeshVisData : public cPoolObject
{
    eDynamicMeshVisData() = default;
    // Free.
    ~eDynamicMeshVisData();
    eDynamicMeshVisData(const eDynamicMeshVisData&) = delete;
    eDynamicMeshVisData& operator=(const eDynamicMeshVisData&) = delete;

    int GetNumVertices() const { return static_cast<int>(m_nPositions / 3); }
    int GetNumTexCoords() const { return static_cast<int>(m_nTexCoords / 2); }

    // Reads the stored arrays (positions, texture coordinates, rigid
    // colours, skin vertices, skinned colours), then the state count and per
    // state its object lists and its skin lists (each a group count, then
    // per group a list count and the lists), into memory of the pool that
    // holds the record. Every count is checked against the bytes left before
    // anything is made. False when the data does not read; what was made
    // stays for Free.
    bool Read(cReadBlock& block);
    // Whether the lists hold together for a mesh of bones bones and nodes
    // nodes: every rigid list on a node, its first vertex and texture
    // coordinate inside their arrays and its display lists in format 1 with
    // indices inside the positions, rigid colours, normal table and texture
    // coordinates; every skin list's four sections inside the skin vertices,
    // its one-weight section covered exactly by runs of at least one vertex,
    // every bone a vertex uses below bones, and its display lists in format 0
    // with position and normal indices below the skinned vertex count of its
    // group (the sections of the group's first list), colours inside the
    // skinned colours from its first skin vertex and texture coordinates
    // inside theirs.
    bool IsValid(int bones, int nodes) const;
    // Releases the skinned colours, skin vertices, rigid colours, texture
    // coordinates and positions, then every list's display lists and the
    // list arrays, each through the pool that holds it. The record stays,
    // empty.
    void Free();

    cArray<eDynamicMeshState> m_states;
    // Counts are of 16-bit values: three per vertex, two per texture
    // coordinate, one per colour.
    uint8_t* m_pPositions = nullptr;
    uint32_t m_nPositions = 0;
    uint8_t* m_pTexCoords = nullptr;
    uint32_t m_nTexCoords = 0;
    uint8_t* m_pRigidColors = nullptr;
    uint32_t m_nRigidColors = 0;
    // Read by the processor only.
    cArray<eDynamicMeshSkinVertex> m_skinVertices;
    uint8_t* m_pSkinColors = nullptr;
    uint32_t m_nSkinColors = 0;
};
