#pragma once
// The shared navigation mesh, and the part of it that one map or region
// brings (an eNavMesh object, owned by the region). Its debug view is drawn
// by the world's cull under the mesh's lock.
//
// The shared state lives in statics: the navigation pool, the lock and the
// walkable and collider containers, made by Initialize at video start-up and
// torn down by Uninitialize. An object is a region's share of the walkable
// container: reading the region's navigation block adds the block's
// triangles under the region's 8-bit id, and removing the region takes every
// triangle of that id out of both containers again.
#include "core/cBase.h"
#include "core/cLock.h"

#include <cstdint>

class cDynamicMemPool;
class cFile;
class cMemPool;
class eCamera;
class eWorld;
struct mFrustum;

class eNavMesh : public cBase
{
    C_REFLECTED_CLASS(eNavMesh, cBase)
public:
    // The navigation block versions Read takes.
    static constexpr unsigned kOldestBlockVersion = 1;
    static constexpr unsigned kBlockVersion = 2;
    // The fewest stored bytes of a triangle record: three corners, the
    // constrained flags and three reserved floats; a version-2 record adds
    // the constrained-static flags and three obstacle-list counts.
    static constexpr unsigned kRecordBytesV1 = 3 * 12 + 3 + 3 * 4;
    static constexpr unsigned kRecordBytesV2 = kRecordBytesV1 + 3 + 3 * 4;
    // The smallest pool Initialize asks for.
    static constexpr unsigned kMinPoolBytes = 400;

    explicit eNavMesh(cBase* owner = nullptr) : cBase(owner) {}
    // Takes this object's triangles out of the shared mesh.
    ~eNavMesh() override;
    eNavMesh(const eNavMesh&) = delete;
    eNavMesh& operator=(const eNavMesh&) = delete;

    // A region's navigation block (versions 1 and 2): this object's
    // triangles in the walkable container are replaced by the block's, each
    // added under the lock. The block is checked whole first: a block of
    // another version, whose counts do not fit what it holds, or read while
    // there is no shared mesh, is passed over, the answer is false and this
    // object's triangles stay as they were. A record whose corners are not
    // finite, coincide or lie on a line gives no triangle and is dropped with
    // its flags and lists; an obstacle entry names a live object only when
    // one of the stored type has the stored GUID.
    bool Read(cFile& file, cMemPool* pool) override;
    // There is nothing to copy.
    void AssignCopy(const cBase* source) override;

    // The id this object's triangles carry: bits 20-27 of the factory word
    // of its nearest factory owner (the region). 0, which no region gets,
    // for an object without one.
    uint8_t GetId() const;
    // The triangles join the shared mesh when read: nothing to do.
    void AddToWorld(eWorld*) {}
    // Takes this object's triangles out of both shared containers.
    void RemoveFromWorld() { RemoveAll(); }
    void RemoveAll();

    // The debug view of the walkable and collider triangles the frustum
    // sees and of the test points: for now it only takes the lock and draws
    // nothing.
    static void DrawDebugView(const eCamera& camera, const mFrustum& frustum);

    // Engine initializer. Initialize gives the pool max(kMinPoolBytes, the
    // configured size with the host margin) bytes and makes both
    // containers; false when one cannot be made. Uninitialize frees the
    // containers' bookkeeping, then the pool's memory (with every element
    // still in it).
    static bool Initialize();
    static void Uninitialize();
    // The bytes Initialize asks of the pool for a configured size.
    static unsigned GetPoolRequest(int32_t configured);

    static cLock s_lock;
    static cDynamicMemPool s_pool; // "NavMesh", with memory between Initialize and Uninitialize

    // The mesh's elements (eNavMeshElements.h): vertices, edges and
    // triangles linked by pointers, and plain segments and triangles.
    class eVert;
    class eEdge;
    class eTri;
    struct eRawEdge;
    struct eRawTri;

    // Debug records of cases the mesh code could not handle
    // (eNavMeshTestPoint.h): the first kMaxTestPoints points or segments
    // recorded in the run, and a mark on triangles.
    class eTestPoint;
    static constexpr int kMaxTestPoints = 16;
    // Keeps a copy while fewer than kMaxTestPoints are recorded; later ones
    // are dropped.
    static void AddTestPoint(const eTestPoint& point);
    // Sets the triangle's test mark.
    static void AddTestTri(eTri* tri);
    static eTestPoint s_testPoints[kMaxTestPoints];
    static int s_nTestPoints;

    // The spatial index of a container's triangles and its walk
    // (eNavMeshSpatialIndex.h).
    struct eAllocator;
    class eAABBObject;
    class eAABBBoxCuller;
    class eAABBFrustumCuller;
    class eAABBRayCuller;
    struct eAABBTreeCullStackElem;

    // Path queries (eNavMeshPathFind.h, eNavMeshFunnel.h). FindPath drops
    // start and goal onto the walkable mesh (from 0.1 above each down to
    // height below it), searches the triangles with A* while refusing
    // passages narrower than 2 x (radius + padding) and stores the corridor,
    // smoothed around its corners, as the path object of out. False, with out
    // untouched, when a point has no triangle under it, the goal cannot be
    // reached, the search runs out of nodes or the path object cannot be
    // made. The whole query holds s_lock and leaves no mark on the mesh.
    struct eFindNode;
    class ePathTriFinder;
    struct ePathQueryStats;
    struct eFunnelNode;
    class eFunnelDeque;
    // Search nodes of one query; at most kMaxFindNodes - 1 are created.
    static constexpr int kMaxFindNodes = 4096;
    static bool FindPath(const struct mVec3& start, const struct mVec3& goal, float height, float radius,
                         class eNavMeshPath* out);
    // The corridor from nodes[0] to end (through the parent links), smoothed
    // with radius as the corner clearance, stored in out. Clears the search
    // marks of the count nodes first.
    static bool BuildPath(const struct mVec3& start, const struct mVec3& goal, float radius, eFindNode* nodes,
                          int count, eFindNode* end, class eNavMeshPath* out);
    // What the calling thread's last FindPath did.
    static const ePathQueryStats& GetLastPathQueryStats();
    // The width of the passage through tri between its edge slots k and
    // k + 1 (mod 3): the distance from their shared corner to the nearest
    // constrained edge or border across the triangle, bounded by the two
    // edges' lengths.
    static float CalculateTriWidths(eTri* tri, int k);
    // One step of that search: the width edge, seen from corner across tri,
    // leaves of width.
    static float CalculateTriWidths(eTri* tri, eEdge* edge, eVert* corner, float width);
    // Width searches cut short (too deep or too long) since start-up; each
    // answered the smallest width found until then.
    static int GetWidthSearchCutCount();

    // One mesh: its elements, its triangles by owner id and in the spatial
    // index, and the edges each obstacle constrains (eNavMeshContainer.h).
    class eContainer;
    // The shared containers; null outside Initialize ... Uninitialize.
    static eContainer* s_dataWalkable;
    static eContainer* s_dataCollider;
};
