#pragma once
// The spatial index of a navigation container: the engine's dynamic AABB
// tree over the container's triangles, nodes of capacity 8 split anew as the
// mesh grows (eNavTriTreeNode), memory from the navigation pool. A triangle's box is its vertices grown by 0.05.
//
// Queries walk it with a culler (a box, a frustum or a ray: each answers 0
// outside, 1 partly inside, 2 wholly inside for a box) and hand every
// triangle the culler accepts to a finder (eNavMeshContainer.h, Iterate).
#include "core/cStack.h"
#include "engine/nav/eNavMesh.h"
#include "engine/world/eDynamicAABBTree.h"
#include "math/mBox.h"
#include "math/mFrustum.h"
#include "math/mRay.h"

#include <cstddef>
#include <cstdint>

// Memory of the containers' sets, maps, vectors and tree: the navigation
// pool's allocator; freed through the pool that holds the pointer (null is
// ignored).
struct eNavMesh::eAllocator
{
    // Null when the pool is exhausted.
    static void* Malloc(unsigned size, int alignment);
    static void Free(void* p);
    // The same for vectors (cVector's allocator form).
    static void* Alloc(size_t bytes, size_t alignment);
};

// The indexed object: one triangle, identified by its address.
class eNavMesh::eAABBObject
{
public:
    eAABBObject() = default;
    explicit eAABBObject(eTri* tri) : pTri(tri) {}

    void GetAABB(mBox* box) const;
    bool operator<(const eAABBObject& o) const
    {
        return reinterpret_cast<uintptr_t>(pTri) < reinterpret_cast<uintptr_t>(o.pTri);
    }

    eTri* pTri = nullptr;
};

// Answers of a culler for a box.
enum eNavContainment : int
{
    kNavOutside = 0,
    kNavPartlyInside = 1,
    kNavInside = 2,
};

class eNavMesh::eAABBBoxCuller
{
public:
    explicit eAABBBoxCuller(const mBox& b) : box(b) {}
    // 2 when the box holds the given one, 0 when they are apart on an axis
    // (touching overlaps), else 1: mBox::Contains, inline for the walks.
    int Cull(const mBox& b) const
    {
        if (b.max.x < box.min.x || b.min.x > box.max.x || b.max.y < box.min.y || b.min.y > box.max.y ||
            b.max.z < box.min.z || b.min.z > box.max.z)
            return kNavOutside;
        const bool inside = b.min.x >= box.min.x && b.max.x <= box.max.x && b.min.y >= box.min.y &&
                            b.max.y <= box.max.y && b.min.z >= box.min.z && b.max.z <= box.max.z;
        return inside ? kNavInside : kNavPartlyInside;
    }

    mBox box;
};

class eNavMesh::eAABBFrustumCuller
{
public:
    explicit eAABBFrustumCuller(const mFrustum& f) : frustum(f) {}
    int Cull(const mBox& b) const
    {
        const unsigned clip = frustum.Clip(b, 0x40);
        return clip == 0 ? kNavOutside : (clip == 0x7F ? kNavInside : kNavPartlyInside);
    }

    mFrustum frustum;
};

class eNavMesh::eAABBRayCuller
{
public:
    explicit eAABBRayCuller(const mRay& r) : ray(r) {}
    // 1 when the ray meets the box (starting inside counts), else 0; never 2.
    int Cull(const mBox& b) const { return ray.Intersect(b) ? kNavPartlyInside : kNavOutside; }

    mRay ray;
};

// Nodes of capacity 8. A mesh is filled triangle by triangle with a search
// before each (the merging searches of AddTri), so every node would be split
// for good when it held its first nine triangles: a node whose subtree has
// since doubled, from 32 triangles on, is split anew. The searches then walk
// a tree of logarithmic depth, and meshes of fewer triangles keep the tree of
// nodes split once.
struct eNavTriTreeNode : eDynamicAABBTreeDefaultNode<eNavMesh::eAABBObject, 8>
{
    static constexpr unsigned kResplitMin = 32;
};

using eNavTriTree = eDynamicAABBTree<eNavMesh::eAABBObject, eNavTriTreeNode, eNavMesh::eAllocator>;

// A node waiting in a walk and the containment its parent had (2: the
// node's box needs no test).
struct eNavMesh::eAABBTreeCullStackElem
{
    eNavTriTree::eNodeIterator iterator;
    int containment = kNavOutside;
};
