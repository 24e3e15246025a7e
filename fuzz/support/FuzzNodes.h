#pragma once
// What the script-node targets do with every node they read: walk its
// references the way saving does, and compare what their pools hold before
// and after.
#include "core/cBase.h"
#include "core/cMemPool.h"

#include <cstddef>

// Walks the node's references once, counting the visits.
inline int FuzzWalkReferences(cBase* node)
{
    int visits = 0;
    node->VisitReferences(0x40000, nullptr, [](cBase*, cBase*, void* user) { ++*static_cast<int*>(user); }, &visits,
                          0);
    return visits;
}

// The bytes the pool's allocator has handed out.
inline size_t FuzzHeldBytes(cDynamicMemPool& pool)
{
    return pool.GetAllocator()->GetAllocatedSize();
}
