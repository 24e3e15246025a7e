#pragma once
// The shared navigation mesh, and the part of it that one map or region
// brings (an eNavMesh object, owned by the region). Its debug view is drawn
// by the world's cull under the mesh's lock.
#include "core/cLock.h"
#include "core/cPoolObject.h"

class cBase;
class cDynamicMemPool;
class cFile;
class cMemPool;
class eCamera;
class eWorld;
struct mFrustum;

class eNavMesh : public cPoolObject
{
public:
    explicit eNavMesh(cBase* owner = nullptr) : m_pOwner(owner) {}
    virtual ~eNavMesh() = default;
    eNavMesh(const eNavMesh&) = delete;
    eNavMesh& operator=(const eNavMesh&) = delete;

    // A region's navigation block. The mesh keeps no triangles yet: the
    // block is passed over. False when it is not a whole block.
    bool Read(cFile& file, cMemPool* pool);
    virtual void Reset(cMemPool*, bool) {}
    // The triangles join the shared mesh when read: nothing to do.
    void AddToWorld(eWorld*) {}
    // Takes this part's triangles out of the shared mesh (none are kept yet).
    void RemoveFromWorld() {}
    cBase* GetOwner() const { return m_pOwner; }

    // Draws the walkable and collider triangles the frustum sees, then the
    // test points; the mesh holds no triangles yet, so nothing is drawn.
    static void DrawDebugView(const eCamera& camera, const mFrustum& frustum);

    // Engine initializer: the shared mesh keeps no triangles yet, so there
    // is nothing to start or stop; its pool stays without memory.
    static bool Initialize() { return true; }
    static void Uninitialize() {}

    static cLock s_lock;
    static cDynamicMemPool s_pool; // "NavMesh", without memory until the mesh has triangles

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

    // One mesh: its elements, its triangles by owner id and in the spatial
    // index, and the edges each obstacle constrains (eNavMeshContainer.h).
    class eContainer;

private:
    cBase* m_pOwner;
};
