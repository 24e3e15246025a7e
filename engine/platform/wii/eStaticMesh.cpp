// The console half of the static mesh: its console block, the draw data it
// builds in the video pool, and copies that own their own data.
#include "engine/geom/eStaticMesh.h"

#include "core/cMemBlockAllocation.h"
#include "core/cPlatformMalloc.h"
#include "core/cReadBlock.h"
#include "engine/collision/eMeshShape.h"
#include "engine/platform/wii/eConsoleBlock.h"
#include "engine/platform/wii/eStaticMeshVisData.h"
#include "engine/render/eOcclusionMesh.h"
#include "sdk/os/OSCache.h"

#include <new>

namespace
{
// Stored size of a triangle group and of a triangle list's fields.
constexpr unsigned kStoredGroupSize = 4;
// Two signed start indices, a word that is read and dropped, and the display list's size, four
// bytes each. The display list's own bytes follow and are checked against the block separately.
constexpr unsigned kStoredListSize = 16;

// An occluder in pool (16-byte aligned), or on the host heap without one;
// freed by the mesh as every occluder is (destroyed, then FreePtr).
eOcclusionMesh* NewOcclusionMesh(cMemPool* pool, const eOcclusionMesh* source)
{
    void* memory = pool ? pool->GetAllocator()->Malloc(sizeof(eOcclusionMesh), alignof(eOcclusionMesh), nullptr, -1)
                        : cPlatformMalloc(sizeof(eOcclusionMesh), alignof(eOcclusionMesh), false);
    if (!memory)
        return nullptr;
    // Without a source the occluder starts empty, for Read to fill; with one it is a copy.
    return source ? new (memory) eOcclusionMesh(*source) : new (memory) eOcclusionMesh();
}

// Undoes NewOcclusionMesh by hand: destructor first, then the memory. Null is accepted, so
// PlatformRead can call it whether or not an occluder is still its own.
void DeleteOcclusionMesh(eOcclusionMesh* mesh)
{
    if (!mesh)
        return;
    mesh->~eOcclusionMesh();
    cMemPool::FreePtr(mesh);
}

// A signed count of elements of elementSize bytes that the block holds.
bool ReadCount(cReadBlock& block, unsigned elementSize, int32_t* count)
{
    // The count is tested before it sizes an array: with 16-byte elements, a count of 10 needs 160
    // bytes in the block.
    return block.Read(*count) && *count >= 0 && block.CanHold(static_cast<uint32_t>(*count), elementSize);
}

// Fills vis in stored order: positions, texture coordinates, colours, then the triangle lists with
// their display lists. On false vis may be half filled; the caller deletes it, and its destructor
// frees what was read so far.
bool ReadVisualData(cReadBlock& block, cMemPool* video, eStaticMeshVisData& vis)
{
    if (!eReadGraphicsArray(block, video, &vis.m_pPositions, &vis.m_nPositions) ||
        !eReadGraphicsArray(block, video, &vis.m_pTexCoords, &vis.m_nTexCoords) ||
        !eReadGraphicsArray(block, video, &vis.m_pColors, &vis.m_nColors))
        return false;
    int32_t lists = 0;
    if (!ReadCount(block, kStoredListSize, &lists))
        return false;
    // Display lists start as null, so the destructor can run however far the loop below gets.
    vis.m_triLists.SetSize(lists, eStaticMeshVisTriList{0, 0, nullptr, 0});
    if (vis.m_triLists.GetSize() != lists)
        return false;
    for (int i = 0; i < lists; ++i)
    {
        eStaticMeshVisTriList& list = vis.m_triLists[i];
        uint32_t unused = 0;
        if (!block.Read(list.m_nFirstVertex) || !block.Read(list.m_nFirstTexCoord) || !block.Read(unused) ||
            !block.Read(list.m_nDisplayListSize) || !block.CanHold(list.m_nDisplayListSize, 1))
            return false;
        // An empty list keeps its null pointer, and eStaticModel::Draw passes over it.
        if (list.m_nDisplayListSize == 0)
            continue;
        // The list owns the memory before the bytes are read, so a short read leaks nothing.
        list.m_pDisplayList = eAllocGraphicsData(video, list.m_nDisplayListSize);
        if (!list.m_pDisplayList ||
            block.ReadBytes(list.m_pDisplayList, list.m_nDisplayListSize) != list.m_nDisplayListSize)
            return false;
        // The graphics processor reads main memory, not the CPU's cache, so the bytes must be
        // written back before a draw.
        DCStoreRangeNoSync(list.m_pDisplayList, list.m_nDisplayListSize);
    }
    return vis.IsValid();
}
} // namespace

// Reads the visibility tree, platform object, bounding sphere, triangle groups and optional
// occluder, then a nested block with the vertex arrays and display lists. Each step runs only
// while ok holds, and a failure leaves the mesh's present data as it was.
bool eStaticMesh::PlatformRead(cFile& file, cMemPool* pool)
{
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1, true);
    if (!eOpenConsoleBlock(block))
    {
        // Version 0 without console data is a valid, empty result; a later version that cannot be
        // opened is an error.
        if (block.GetVersion() != 0)
            return false;
        PlatformFree();
        return true;
    }

    // Everything is built aside and replaces what the mesh holds only when
    // the whole block reads and holds together.
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    cMemPool* video = eGetVideoPool(pool);
    eStaticMeshVisTree localTree;
    // A mesh outside a pool builds its tree on the stack; that one must not reach the delete at
    // the end.
    eStaticMeshVisTree* tree = home ? new (home) eStaticMeshVisTree : &localTree;
    eStaticMeshVisData* vis = video ? new (video) eStaticMeshVisData : new eStaticMeshVisData;
    cBase* object = nullptr;
    eOcclusionMesh* occluder = nullptr;
    float sphere[4] = {};

    bool ok = tree && vis && tree->Read(block) && block.ReadBase(pool, this, object) && block.Read(4, sphere);
    int32_t groups = 0;
    ok = ok && ReadCount(block, kStoredGroupSize, &groups);
    if (ok)
    {
        vis->m_triGroups.SetSize(groups, eStaticMeshVisTriGroup{0, 0});
        ok = vis->m_triGroups.GetSize() == groups;
        for (int i = 0; ok && i < groups; ++i)
            ok = block.Read(vis->m_triGroups[i].m_nFirstList) && block.Read(vis->m_triGroups[i].m_nNumLists);
    }
    uint8_t hasOccluder = 0;
    ok = ok && block.Read(hasOccluder);
    if (ok && hasOccluder)
    {
        occluder = NewOcclusionMesh(pool, nullptr);
        ok = occluder && occluder->Read(block);
    }
    if (ok)
    {
        cReadBlock visual(file, 1, true);
        uint8_t hasVisualData = 0;
        // The visual data is read and checked even without a video pool, on the host heap; it is
        // then dropped and the mesh is left with no draw data.
        ok = visual.IsValid() && visual.Read(hasVisualData) && (!hasVisualData || ReadVisualData(visual, video, *vis));
        visual.Skip();
    }
    block.Skip();

    if (ok)
    {
        // The old data goes first, because the assignments below overwrite its pointers. Each
        // local pointer handed to the mesh is then set to null, so the clean-up at the end deletes
        // just what was not taken.
        PlatformFree();
        m_visTree.Swap(*tree);
        m_pPlatformObject = object;
        object = nullptr;
        // The platform object doubles as the collision shape when it is an eMeshShape; with
        // another type, or none, the mesh has no collision shape.
        SetCollisionMeshShape(m_pPlatformObject && m_pPlatformObject->IsA(eMeshShape::Type())
                                  ? static_cast<const eMeshShape*>(m_pPlatformObject)
                                  : nullptr);
        SetBoundingSphere(mSphere(mVec3(sphere[0], sphere[1], sphere[2]), sphere[3]));
        if (video)
        {
            m_pVisData = vis;
            vis = nullptr;
        }
        m_pOcclusionMesh = occluder;
        occluder = nullptr;
    }
    // After a successful swap this tree holds the mesh's former nodes, which go with it.
    if (tree != &localTree)
        delete tree;
    delete vis;
    delete object;
    DeleteOcclusionMesh(occluder);
    return ok;
}

void eStaticMesh::PlatformFree()
{
    delete m_pVisData;
    m_pVisData = nullptr;
    if (m_pPlatformObject)
    {
        // The collision shape may be the platform object itself, so the reference is dropped
        // before the object is deleted.
        if (GetCollisionMeshShape() == m_pPlatformObject)
            SetCollisionMeshShape(nullptr);
        delete m_pPlatformObject;
        m_pPlatformObject = nullptr;
    }
    SetOcclusionMesh(nullptr);
}

// Replaces this mesh's data with deep copies of the source's. Null, the mesh itself and objects of
// another type are ignored; the self test matters because PlatformFree would destroy the data
// about to be copied.
void eStaticMesh::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(eStaticMesh::Type()))
        return;
    const eStaticMesh& other = *static_cast<const eStaticMesh*>(source);
    PlatformFree();
    eMesh::AssignCopy(source);
    m_visTree.m_nodes = other.m_visTree.m_nodes;
    m_visTree.m_nodeBoxes = other.m_visTree.m_nodeBoxes;
    m_visTree.m_items = other.m_visTree.m_items;
    m_visTree.m_itemBoxes = other.m_visTree.m_itemBoxes;

    // Copies of their own: sharing them would free them twice.
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    // The clone goes to the pool that holds the source's draw data, which need not be the pool of
    // the mesh. If it cannot be made, m_pVisData stays null and the model draws nothing.
    if (other.m_pVisData)
        m_pVisData = other.m_pVisData->Clone(cMemPool::GetPoolFromPtr(other.m_pVisData));
    if (other.m_pOcclusionMesh)
        m_pOcclusionMesh = NewOcclusionMesh(home, other.m_pOcclusionMesh);
    if (other.m_pPlatformObject)
        m_pPlatformObject = other.m_pPlatformObject->Copy(home, this);
    // When the source collides with its own platform object, this mesh must use its own copy; a
    // pointer to the source's would dangle once the source is freed.
    if (other.GetCollisionMeshShape() == other.m_pPlatformObject)
        SetCollisionMeshShape(m_pPlatformObject && m_pPlatformObject->IsA(eMeshShape::Type())
                                  ? static_cast<const eMeshShape*>(m_pPlatformObject)
                                  : nullptr);
}
