#pragma once
// One navigation mesh: its vertices, edges and triangles, the triangles by
// owner id and in the spatial index, and for every obstacle (a dynamic
// object placed at run time) the edges it constrains.
//
// The container makes and frees every element. New elements are merged with
// what is there through the spatial index (a vertex at exactly the same
// position, an edge on the same two vertices, a triangle on the same three
// edges), and an element that something still links to is not freed: the
// refusal leaves a test point or a test mark for the debug view and nothing
// is reported to the caller.
//
// Elements, set and tree entries come from eNavMesh::s_pool; the id map's
// entries and the edges' handle sets from the general heap. Nothing here
// locks: whoever touches a shared container holds eNavMesh::s_lock.
#include "core/cHandle.h"
#include "core/cMap.h"
#include "core/cRedBlackTreeAllocator.h"
#include "core/cSet.h"
#include "core/cStack.h"
#include "core/cVector.h"
#include "engine/nav/eNavMeshElements.h"
#include "engine/nav/eNavMeshSpatialIndex.h"

#include <cstdint>

class eNavMesh::eContainer : public cPoolObject
{
public:
    using tVertSet = cSet<eVert*, eAllocator>;
    using tEdgeSet = cSet<eEdge*, eAllocator>;
    using tTriSet = cSet<eTri*, eAllocator>;
    using tHandleSet = cSet<cHandle, cRedBlackTreeAllocator>;
    using tHandleVector = cVector<cHandle, eAllocator>;
    using tTrisById = cMap<uint8_t, tTriSet, cRedBlackTreeAllocator>;
    using tEdgesByObject = cMap<cHandle, tEdgeSet, eAllocator>;
    using tTriTree = eNavTriTree;

    // Pending entries of a walk; a tree of height h needs at most 2h + 1.
    static constexpr int kCullStackSize = 4096;
    // Walks in progress on one thread at once (a finder may walk again)
    // that get a stack of kCullStackSize entries.
    static constexpr int kMaxNestedWalks = 4;
    // Entries of the stack a walk keeps on the caller's stack when it has
    // no thread stack: a child that does not fit is walked at once.
    static constexpr int kShortCullStackSize = 64;
    using tCullStack = cStack<eAABBTreeCullStackElem, kCullStackSize>;

    // Merging searches, handed to Iterate with a box culler. Each stops the
    // walk at the first match.
    // A vertex of the triangles found at exactly the position.
    struct eVertFinder
    {
        explicit eVertFinder(const mVec3& p) : pos(p) {}
        bool OnFound(eTri* tri);

        mVec3 pos;
        eVert* pResult = nullptr;
    };
    // An edge of the triangles found on the two vertices, in either order.
    struct eEdgeFinder
    {
        eEdgeFinder(eVert* a, eVert* b) : pVerts{a, b} {}
        bool OnFound(eTri* tri);

        eVert* pVerts[2];
        eEdge* pResult = nullptr;
    };
    // A triangle found whose three edges are the three wanted ones, in any
    // order (id and windings are not compared).
    struct eTriFinder
    {
        eTriFinder(eEdge* e0, eEdge* e1, eEdge* e2) : pEdges{e0, e1, e2} {}
        bool OnFound(eTri* tri);

        eEdge* pEdges[3];
        eTri* pResult = nullptr;
    };

    eContainer() = default;
    // Frees the bookkeeping (sets, maps, tree), never the elements: the
    // owner empties the container first or lets the whole pool go.
    ~eContainer() = default;
    eContainer(const eContainer&) = delete;
    eContainer& operator=(const eContainer&) = delete;

    // Empties the tree and frees every vertex, edge and triangle; the
    // obstacles' edge records go too (they would name freed edges).
    void RemoveAll();

    // With find, the element already there (see the searches above); else a
    // new one, filed in its set (a triangle also under its id and in the
    // tree). New edges and triangles are linked into nothing. Null when the
    // pool runs out; nothing made is kept then.
    eVert* AddVert(const mVec3& p, bool find);
    eEdge* AddEdge(eVert* a, eVert* b, bool find);
    eTri* AddTri(eEdge* e0, eEdge* e1, eEdge* e2, uint8_t id, bool find);

    // A triangle given by its corners, in the order a, b, c (the caller
    // chooses the orientation). With a tolerance other than 0 each
    // coordinate is snapped to the nearest multiple of it. Null, with
    // nothing changed, for corners that are not finite, that coincide
    // (within 1e-5 on every axis) or are collinear (an angle of at most
    // 0.01 degrees at a or at b), and when the pool runs out. Otherwise the
    // corners merge with the vertices, edges and triangle already there and
    // everything is linked: a triangle that exists keeps its id. The last
    // argument has no effect.
    eTri* AddTri(const mVec3& a, const mVec3& b, const mVec3& c, uint8_t id, float tolerance, bool unused);

    // Frees a vertex no edge uses; a used one is kept and leaves a red test
    // point.
    void RemoveVert(eVert* v);
    // Frees an edge no triangle or vertex list links (the caller unlinks it
    // from its vertices first) and drops it from the obstacles' records; a
    // linked one is kept and leaves a red test segment.
    void RemoveEdge(eEdge* e);
    // Frees a triangle that shares no edge list and is filed under its id
    // (the caller takes it off its edges first); otherwise it is kept and
    // gets the test mark.
    void RemoveTri(eTri* t);
    // Takes the triangle off its edges, frees the edges and vertices left
    // unused and then the triangle. Its id's set is left alone: the owner
    // that removes a whole id drops the set.
    void RemoveTriEx(eTri* t);

    // Records that the obstacle h constrains the edge (both in the edge's
    // handle set and in h's edge set). False, with neither record made,
    // when memory runs out; true when the edge already had it.
    bool AddDynamicObject(eEdge* e, cHandle h);
    // The same for every handle that names a live object, in set or vector
    // order.
    void AddDynamicObject(eEdge* e, const tHandleSet& handles);
    void AddDynamicObject(eEdge* e, const tHandleVector& handles);
    // Forgets obstacle h. An edge that no obstacle constrains any more loses
    // its constrained flag (unless the region's data constrains it) and the
    // edges around it (its own included) are added to touched for the
    // caller's repair.
    void RemoveDynamicObject(cHandle h, tEdgeSet& touched);

    // Walks the tree with the culler (Cull(const mBox&) -> 0 outside, 1
    // partly inside, 2 wholly inside) and hands every triangle whose box it
    // accepts to finder.OnFound(eTri*); true ends the walk at once. Nodes are
    // split on demand and stale boxes refreshed as the walk reaches them.
    // The pending entries (kCullStackSize, about 128 KB) live in a stack the
    // calling thread keeps for its walks, made on its first walk; only a
    // walk nested deeper than kMaxNestedWalks, or one on a thread that could
    // not have a stack, keeps a short one on the caller's stack. Another
    // StackSize keeps a stack of that size on the caller's stack.
    template <class TCuller, class TFinder, int StackSize = kCullStackSize>
    void Iterate(const TCuller& culler, TFinder& finder);

    tVertSet verts;
    tEdgeSet edges;
    tTrisById trisById;
    tTriTree triTree;
    tEdgesByObject edgesByObject;

private:
    eVert* FindVert(const mVec3& p);
    eEdge* FindEdge(eVert* a, eVert* b);
    eTri* FindTri(eEdge* e0, eEdge* e1, eEdge* e2);
    eVert* NewVert(const mVec3& p);
    eEdge* NewEdge(eVert* a, eVert* b);
    eTri* NewTri(eEdge* e0, eEdge* e1, eEdge* e2, uint8_t id);
    // Takes a triangle out of its id's set, erasing an emptied entry.
    void UnfileTri(eTri* t);

    // The calling thread's walk stack for the walk being started, emptied;
    // null when the walk is nested too deep or no memory is left for one.
    // Released when the lease goes.
    class eCullStackLease
    {
    public:
        eCullStackLease();
        ~eCullStackLease();
        eCullStackLease(const eCullStackLease&) = delete;
        eCullStackLease& operator=(const eCullStackLease&) = delete;

        tCullStack* stack = nullptr;
    };
    template <class TCuller, class TFinder, class TStack>
    void Walk(const TCuller& culler, TFinder& finder, TStack& stack);
    // One popped element of a walk: its box test, its own triangles, then
    // its children onto the stack (a child that does not fit is walked at
    // once). True when the finder ended the walk.
    template <class TCuller, class TFinder, class TStack>
    static bool WalkElement(eAABBTreeCullStackElem elem, const TCuller& culler, TFinder& finder, TStack& stack);
};

template <class TCuller, class TFinder, int StackSize>
void eNavMesh::eContainer::Iterate(const TCuller& culler, TFinder& finder)
{
    if (triTree.IsEmpty() || !triTree.GetRoot())
        return;
    if constexpr (StackSize == kCullStackSize)
    {
        eCullStackLease lease;
        if (lease.stack)
        {
            Walk(culler, finder, *lease.stack);
            return;
        }
        cStack<eAABBTreeCullStackElem, kShortCullStackSize> stack;
        Walk(culler, finder, stack);
    }
    else
    {
        cStack<eAABBTreeCullStackElem, StackSize> stack;
        Walk(culler, finder, stack);
    }
}

template <class TCuller, class TFinder, class TStack>
void eNavMesh::eContainer::Walk(const TCuller& culler, TFinder& finder, TStack& stack)
{
    tTriTree::eTraverse guard(triTree);
    eAABBTreeCullStackElem elem;
    elem.iterator = triTree.BalancedRoot();
    elem.containment = kNavPartlyInside;
    stack.Push(elem);
    while (stack.Pop(&elem))
        if (WalkElement(elem, culler, finder, stack))
            return;
}

template <class TCuller, class TFinder, class TStack>
bool eNavMesh::eContainer::WalkElement(eAABBTreeCullStackElem elem, const TCuller& culler, TFinder& finder,
                                       TStack& stack)
{
    if (elem.containment != kNavInside)
    {
        mBox box;
        elem.iterator.GetAABB(&box);
        elem.containment = culler.Cull(box);
    }
    if (elem.containment == kNavOutside)
        return false;
    for (auto it = elem.iterator.FirstObject(); it.IsValid(); ++it)
    {
        eTri* tri = it->m_object.pTri;
        mBox box;
        tri->GetBox(&box);
        if (culler.Cull(box) != kNavOutside && finder.OnFound(tri))
            return true;
    }
    for (int slot = 0; slot < elem.iterator.GetNumChildren(); ++slot)
    {
        eAABBTreeCullStackElem child;
        child.iterator = elem.iterator.GetChild(slot);
        if (!child.iterator.IsValid())
            continue;
        child.containment = elem.containment;
        if (!stack.Push(child) && WalkElement(child, culler, finder, stack))
            return true;
    }
    return false;
}
