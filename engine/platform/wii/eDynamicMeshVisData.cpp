/*
 * Loads, checks and frees the drawing data of a dynamic mesh. Read takes the shared vertex arrays
 * first and then, for each state, groups of object lists and groups of skin lists, whose display
 * lists go into graphics memory. It mainly makes sure that counts fit the block, so IsValid has to
 * follow before anything is drawn: it holds indices against the arrays, bones and nodes. When Read
 * fails, what it had loaded stays in the members until Free, which the destructor also calls,
 * releases it.
 */
#include "engine/platform/wii/eDynamicMeshVisData.h"

#include "core/cEndian.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/platform/wii/eNormalTable.h"
#include "engine/platform/wii/eStaticMeshVisData.h"
#include "sdk/os/OSCache.h"

#include <cstring>

namespace
{
// The fewest stored bytes of an object list and of a skin list (without
// their display lists), of a state (its two group counts) and of a skin
// vertex.
constexpr unsigned kStoredObjectListSize = 12 + 12 + 4 + 4 + 2 + 2;
// Eight of these 18 bytes are the four 16-bit weight counts.
constexpr unsigned kStoredSkinListSize = 2 + 4 + 4 + 8;
constexpr unsigned kStoredStateSize = 4 + 4;
constexpr unsigned kStoredSkinVertexSize = 16;

// A signed count of elements of at least elementSize bytes that the block holds.
bool ReadCount(cReadBlock& block, unsigned elementSize, int32_t& count)
{
    // Tested before an array is sized from the count, so a damaged value cannot ask for a huge
    // allocation. With 100 bytes left and elements of 16, a count of 6 passes and 7 fails.
    return block.Read(count) && count >= 0 && block.CanHold(static_cast<uint32_t>(count), elementSize);
}

// count display lists, each a spare word, its byte size and its bytes, in
// 32-byte aligned memory of pool. A list of size 0 still gets its memory.
bool ReadDisplayLists(cReadBlock& block, int count, eDynamicMeshDisplayList* lists, cMemPool* pool)
{
    // Tested before the first write, because lists points at the caller's array and this limit
    // bounds it. A list without display lists is refused as well.
    if (count < 1 || count > eDynamicMeshObjectTriList::kMaxDisplayLists)
        return false;
    for (int i = 0; i < count; ++i)
    {
        uint32_t spare = 0;
        uint32_t size = 0;
        if (!block.Read(spare) || !block.Read(size) || !block.CanHold(size, 1))
            return false;
        eDynamicMeshDisplayList& list = lists[i];
        // At least one byte is requested so that an empty list has a pointer too;
        // DisplayListsValid turns down a null one.
        list.m_pData = eAllocGraphicsData(pool, size ? size : 1);
        if (!list.m_pData)
            return false;
        list.m_nSize = size;
        if (size == 0)
            continue;
        // On a short read the memory stays attached to the list, and Free releases it later.
        if (block.ReadBytes(list.m_pData, size) != size)
            return false;
        // The graphics processor reads main memory, not the processor's cache, so the bytes have
        // to be written back. This variant does not wait for the write to finish.
        DCStoreRangeNoSync(list.m_pData, size);
    }
    return true;
}

// Gives the member function the plain signature that ReadGroups takes as a pointer.
bool ReadObjectList(cReadBlock& block, eDynamicMeshObjectTriList& list) { return list.Read(block); }

// The chained reads follow the stored order, and the first failure stops them. The display lists
// go into the pool that holds the list itself.
bool ReadSkinList(cReadBlock& block, eDynamicMeshSkinTriList& list)
{
    return block.Read(list.m_nFirstSkinVertex) && block.Read(list.m_nFirstTexCoord) &&
           block.Read(list.m_nNumDisplayLists) && block.Read(list.m_nWeightCounts[0]) &&
           block.Read(list.m_nWeightCounts[1]) && block.Read(list.m_nWeightCounts[2]) &&
           block.Read(list.m_nWeightCounts[3]) &&
           ReadDisplayLists(block, list.m_nNumDisplayLists, list.m_displayLists, cMemPool::GetPoolFromPtr(&list));
}

// A group count, then per group a list count and its lists.
template <class List>
bool ReadGroups(cReadBlock& block, cArray<cArray<List>>& groups, unsigned listSize,
                bool (*read)(cReadBlock&, List&))
{
    int32_t count = 0;
    // The smallest stored group is its 4-byte list count alone.
    if (!ReadCount(block, 4, count))
        return false;
    groups.SetSize(count);
    // A size that differs from the request means that the array could not grow.
    if (groups.GetSize() != count)
        return false;
    for (int g = 0; g < count; ++g)
    {
        int32_t lists = 0;
        if (!ReadCount(block, listSize, lists))
            return false;
        cArray<List>& group = groups[g];
        group.SetSize(lists);
        if (group.GetSize() != lists)
            return false;
        for (int i = 0; i < lists; ++i)
            if (!read(block, group[i]))
                return false;
    }
    return true;
}

// Releases the display lists of each group before the arrays go, since the arrays hold the only
// pointers to them here. It walks whole m_displayLists arrays, not just the stored count, so a
// partly read list is covered too.
template <class List>
void FreeGroups(cArray<cArray<List>>& groups)
{
    for (int g = 0; g < groups.GetSize(); ++g)
    {
        cArray<List>& group = groups[g];
        for (int i = 0; i < group.GetSize(); ++i)
            for (eDynamicMeshDisplayList& list : group[i].m_displayLists)
            {
                cMemPool::FreePtr(list.m_pData);
                list.m_pData = nullptr;
                list.m_nSize = 0;
            }
        group.RemoveAll();
    }
    groups.RemoveAll();
}

// first .. first + count - 1 lies inside an array of size elements.
bool InsideArray(int64_t first, int64_t count, int64_t size)
{
    // The 64-bit parameters keep the sum of two 32-bit values from overflowing. In an array of 15,
    // first 10 with count 5 passes and first 11 fails; a count of 0 passes even at first 15.
    return first >= 0 && count >= 0 && first + count <= size;
}

// The bones the vertices of one section use (the first weights of each)
// lie below bones.
bool SectionBonesValid(const eDynamicMeshSkinVertex* vertex, int count, int weights, int bones)
{
    // Bones beyond the section's weight count are not looked at: with two weights, m_nBone2 may
    // hold any value.
    for (int i = 0; i < count; ++i, ++vertex)
    {
        const int used[4] = {vertex->m_nBone0, vertex->m_nBone1, vertex->m_nBone2, vertex->m_nBone3};
        for (int k = 0; k < weights; ++k)
            if (used[k] >= bones)
                return false;
    }
    return true;
}

bool DisplayListsValid(const eDynamicMeshDisplayList* lists, int count, const eDisplayListArrays& arrays)
{
    if (count < 1 || count > eDynamicMeshObjectTriList::kMaxDisplayLists)
        return false;
    for (int i = 0; i < count; ++i)
        if (!lists[i].m_pData || !eIsDisplayListValid(lists[i].m_pData, lists[i].m_nSize, arrays))
            return false;
    return true;
}
} // namespace

int32_t eDynamicMeshSkinVertex::GetRunLength() const
{
    // The length is in bytes 12 to 15 of the record, still big-endian because Read converts only
    // the positions. It has meaning on the first vertex of a run in the one-weight section.
    return static_cast<int32_t>(cLoadBE32(reinterpret_cast<const uint8_t*>(this) + 12));
}

bool eDynamicMeshObjectTriList::Read(cReadBlock& block)
{
    float vectors[6] = {};
    // The order of the reads is the stored order: both vectors, the two first indices, the node
    // and the number of display lists.
    if (!block.Read(6, vectors) || !block.Read(m_nFirstVertex) || !block.Read(m_nFirstTexCoord) ||
        !block.Read(m_nNodeIndex) || !block.Read(m_nNumDisplayLists))
        return false;
    m_vFirst = mVec3(vectors[0], vectors[1], vectors[2]);
    m_vSecond = mVec3(vectors[3], vectors[4], vectors[5]);
    return ReadDisplayLists(block, m_nNumDisplayLists, m_displayLists, cMemPool::GetPoolFromPtr(this));
}

eDynamicMeshVisData::~eDynamicMeshVisData() { Free(); }

bool eDynamicMeshVisData::Read(cReadBlock& block)
{
    // The arrays go into the pool in which this record was allocated, so the choice of pool for
    // the record decides where its data lives.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    if (!eReadGraphicsArray(block, pool, &m_pPositions, &m_nPositions) ||
        !eReadGraphicsArray(block, pool, &m_pTexCoords, &m_nTexCoords) ||
        !eReadGraphicsArray(block, pool, &m_pRigidColors, &m_nRigidColors))
        return false;

    // Skin vertices: positions to host order, the other bytes as stored
    // (the run lengths stay big-endian).
    int32_t skinVertices = 0;
    if (!ReadCount(block, kStoredSkinVertexSize, skinVertices))
        return false;
    m_skinVertices.SetSize(skinVertices);
    if (m_skinVertices.GetSize() != skinVertices)
        return false;
    const unsigned bytes = static_cast<unsigned>(skinVertices) * kStoredSkinVertexSize;
    // The bytes are copied straight over the elements, so a skin vertex in memory has to keep the
    // stored size of 16 bytes and the stored layout.
    if (skinVertices > 0 && block.ReadBytes(m_skinVertices.GetData(), bytes) != bytes)
        return false;
    for (int i = 0; i < skinVertices; ++i)
    {
        eDynamicMeshSkinVertex& vertex = m_skinVertices[i];
        for (int16_t& value : vertex.m_position)
            value = static_cast<int16_t>(cLoadBE16(&value));
    }

    if (!eReadGraphicsArray(block, pool, &m_pSkinColors, &m_nSkinColors))
        return false;

    int32_t states = 0;
    if (!ReadCount(block, kStoredStateSize, states))
        return false;
    m_states.SetSize(states);
    if (m_states.GetSize() != states)
        return false;
    // In each state the object groups are stored ahead of the skin groups.
    for (int s = 0; s < states; ++s)
        if (!ReadGroups(block, m_states[s].m_objectLists, kStoredObjectListSize, &ReadObjectList) ||
            !ReadGroups(block, m_states[s].m_skinLists, kStoredSkinListSize, &ReadSkinList))
            return false;
    return true;
}

// Tests every list of every state against the loaded arrays and the given numbers of bones and
// nodes, and stops at the first that fails. It changes nothing; after false the caller has to
// discard the data.
bool eDynamicMeshVisData::IsValid(int bones, int nodes) const
{
    const int vertices = GetNumVertices();
    const int texCoords = GetNumTexCoords();
    const int skinVertices = m_skinVertices.GetSize();
    for (int s = 0; s < m_states.GetSize(); ++s)
    {
        const eDynamicMeshState& state = m_states[s];
        for (int g = 0; g < state.m_objectLists.GetSize(); ++g)
        {
            const cArray<eDynamicMeshObjectTriList>& group = state.m_objectLists[g];
            for (int i = 0; i < group.GetSize(); ++i)
            {
                const eDynamicMeshObjectTriList& list = group[i];
                // The first vertex and first texture coordinate must themselves exist, so an
                // object list over an empty array fails.
                if (list.m_nNodeIndex < 0 || list.m_nNodeIndex >= nodes || !InsideArray(list.m_nFirstVertex, 1, vertices) ||
                    !InsideArray(list.m_nFirstTexCoord, 1, texCoords))
                    return false;
                eDisplayListArrays arrays;
                arrays.format = GX_VTXFMT1;
                // Positions and colours start at the same vertex, as rigid colours run parallel to
                // positions. Normals are indices into the shared normal table instead of an array
                // of the mesh.
                arrays.firstPosition = list.m_nFirstVertex;
                arrays.numPositions = vertices;
                arrays.numNormals = eNormalTable::kNumNormals;
                arrays.firstColor = list.m_nFirstVertex;
                arrays.numColors = static_cast<int>(m_nRigidColors);
                arrays.firstTexCoord = list.m_nFirstTexCoord;
                arrays.numTexCoords = texCoords;
                if (!DisplayListsValid(list.m_displayLists, list.m_nNumDisplayLists, arrays))
                    return false;
            }
        }
        for (int g = 0; g < state.m_skinLists.GetSize(); ++g)
        {
            const cArray<eDynamicMeshSkinTriList>& group = state.m_skinLists[g];
            // Every list of a group draws from the one range skinned for
            // the group, the sections of its first list.
            const int64_t skinned = group.GetSize() > 0 ? group[0].GetNumVertices() : 0;
            for (int i = 0; i < group.GetSize(); ++i)
            {
                const eDynamicMeshSkinTriList& list = group[i];
                for (int16_t count : list.m_nWeightCounts)
                    if (count < 0)
                        return false;
                // Has to pass before the section pointer below is formed and followed. The counts
                // were found not to be negative just above.
                if (!InsideArray(list.m_nFirstSkinVertex, list.GetNumVertices(), skinVertices))
                    return false;
                const eDynamicMeshSkinVertex* section = m_skinVertices.GetData() + list.m_nFirstSkinVertex;
                // One weight: runs of at least one vertex that cover the
                // section exactly, each on its first vertex's bone.
                const int single = list.m_nWeightCounts[0];
                // Five vertices in runs of 2 and 3 take k from 0 to 2 to 5 and pass; a second run
                // of 4 exceeds the 3 left and fails. Refusing runs below 1 also makes sure that
                // the loop advances.
                for (int k = 0; k < single;)
                {
                    const int32_t run = section[k].GetRunLength();
                    if (run < 1 || run > single - k || section[k].m_nBone0 >= bones)
                        return false;
                    k += run;
                }
                section += single;
                // The sections for two, three and four weights follow one another, so the pointer
                // moves on by each count, an empty section included.
                for (int weights = 2; weights <= 4; ++weights)
                {
                    const int count = list.m_nWeightCounts[weights - 1];
                    if (!SectionBonesValid(section, count, weights, bones))
                        return false;
                    section += count;
                }
                eDisplayListArrays arrays;
                arrays.format = GX_VTXFMT0;
                // When the group's first list covers 5 vertices, the position and normal indices
                // of all its lists are held to those 5. Colours are taken from the whole mesh's
                // array, starting at the list's own first skin vertex.
                arrays.numPositions = static_cast<int>(skinned);
                arrays.numNormals = static_cast<int>(skinned);
                arrays.firstColor = list.m_nFirstSkinVertex;
                arrays.numColors = static_cast<int>(m_nSkinColors);
                arrays.firstTexCoord = list.m_nFirstTexCoord;
                arrays.numTexCoords = texCoords;
                if (!DisplayListsValid(list.m_displayLists, list.m_nNumDisplayLists, arrays))
                    return false;
            }
        }
    }
    return true;
}

// Pointers and counts are reset along with the memory, so a second call finds nothing left to
// release: the mesh calls Free itself before deleting the record, and the destructor then calls it
// again.
void eDynamicMeshVisData::Free()
{
    cMemPool::FreePtr(m_pSkinColors);
    m_pSkinColors = nullptr;
    m_nSkinColors = 0;
    m_skinVertices.RemoveAll();
    cMemPool::FreePtr(m_pRigidColors);
    m_pRigidColors = nullptr;
    m_nRigidColors = 0;
    cMemPool::FreePtr(m_pTexCoords);
    m_pTexCoords = nullptr;
    m_nTexCoords = 0;
    cMemPool::FreePtr(m_pPositions);
    m_pPositions = nullptr;
    m_nPositions = 0;
    for (int s = 0; s < m_states.GetSize(); ++s)
    {
        // The display lists have to go before m_states is emptied, because they are reached
        // through it.
        FreeGroups(m_states[s].m_objectLists);
        FreeGroups(m_states[s].m_skinLists);
    }
    m_states.RemoveAll();
}
