/*
 * Backs the navigation containers with pool memory and gives the tree each triangle's box.
 */
#include "engine/nav/eNavMeshSpatialIndex.h"

#include "core/cMemPool.h"
#include "engine/nav/eNavMeshElements.h"

void* eNavMesh::eAllocator::Malloc(unsigned size, int alignment)
{
    return s_pool.GetAllocator()->Malloc(size, alignment, nullptr, 0);
}

void eNavMesh::eAllocator::Free(void* p)
{
    cMemPool::FreePtr(p);
}

void* eNavMesh::eAllocator::Alloc(size_t bytes, size_t alignment)
{
    // The cast below would wrap a larger request to a small block.
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    return Malloc(static_cast<unsigned>(bytes), static_cast<int>(alignment));
}

void eNavMesh::eAABBObject::GetAABB(mBox* box) const
{
    pTri->GetBox(box);
}
