#pragma once
// Objects for the dynamic AABB tree tests and benchmarks: each is an index
// into a table of boxes, so tests move an object by changing its box. Nodes
// and map entries come from the heap through an allocator that counts live
// blocks and can be made to fail.
#include "engine/world/eDynamicAABBTree.h"
#include "math/mBox.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

struct TestTreeAllocator
{
    static inline int s_live = 0;
    // Allocations still allowed before failing; negative: never fail.
    static inline int s_failAfter = -1;
    static void* Malloc(unsigned size, int alignment)
    {
        if (s_failAfter == 0)
            return nullptr;
        if (s_failAfter > 0)
            --s_failAfter;
        ++s_live;
        const size_t a = static_cast<size_t>(alignment < 16 ? 16 : alignment);
        return std::aligned_alloc(a, (size + a - 1) / a * a);
    }
    static void Free(void* p)
    {
        if (!p)
            return;
        --s_live;
        std::free(p);
    }
};

struct TestTreeObject
{
    static inline std::vector<mBox> s_boxes;

    int id = 0;
    void GetAABB(mBox* box) const { *box = s_boxes[static_cast<size_t>(id)]; }
    bool operator<(const TestTreeObject& o) const { return id < o.id; }
};

template <int N>
using TestTree = eDynamicAABBTree<TestTreeObject, eDynamicAABBTreeDefaultNode<TestTreeObject, N>, TestTreeAllocator>;

inline mBox MakeBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return mBox(mVec3(x0, y0, z0), mVec3(x1, y1, z1));
}
