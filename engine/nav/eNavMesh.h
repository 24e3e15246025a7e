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

class cBitmask;
class cDynamicMemPool;
class cFile;
class cHandle;
template <class T, class Allocator>
class cList;
class cMemPool;
template <class T, class Allocator>
class cSet;
class eCamera;
class eCollisionMask;
class eDrawContext;
class eDynamicModel;
class eGeom;
class eMeshShape;
class eSurfaceProperty;
class eWorld;
struct mBox;
struct mFrustum;
struct mOCS;
struct mPlane;
struct mVec3;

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

    // The debug view of the walkable and then the collider triangles the
    // frustum sees (each walk under the lock), then of the test points.
    static void DrawDebugView(eDrawContext& context, const eCamera& camera, const mFrustum& frustum);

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
    // smoothed around its corners, as the path object of out. The search
    // stops at the first corridor that reaches the goal's triangle; a
    // triangle is entered once, by the first way that reaches it. False,
    // with out untouched, when a point has no triangle under it or the path
    // object cannot be made. When the goal cannot be reached, out gets the
    // corridor toward the node it expanded nearest the goal, ending with a
    // straight leg to the goal, and the answer is false (the caller
    // discards that path); a search that runs out of nodes stores the same
    // and answers what storing it answered. The whole query holds s_lock
    // and leaves no mark on the mesh.
    struct eFindNode;
    class ePathTriFinder;
    struct ePathQueryStats;
    struct eFunnelNode;
    class eFunnelDeque;
    // Search nodes of one query; at most kMaxFindNodes - 1 are created.
    static constexpr int kMaxFindNodes = 4096;
    static bool FindPath(const mVec3& start, const mVec3& goal, float height, float radius, class eNavMeshPath* out);
    // The corridor from nodes[0] to end (through the parent links), smoothed
    // with radius as the corner clearance, stored in out. Clears the search
    // marks of the count nodes first.
    static bool BuildPath(const mVec3& start, const mVec3& goal, float radius, eFindNode* nodes, int count,
                          eFindNode* end, class eNavMeshPath* out);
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

    // Local repair of a container (eNavMeshDelaunay.cpp). The edge queue is
    // a stack: edges are pushed at its front and taken from there, and an
    // edge may stand in it more than once. Edge sets are ordered by address.
    using tEdgeQueue = cList<eEdge*, eAllocator>;
    using tEdgeList = cSet<eEdge*, eAllocator>;
    // Corners whose angle at b or at a is 0.01 degrees or less; the angle at
    // c is not looked at.
    static bool IsDegenerateTri(const mVec3& a, const mVec3& b, const mVec3& c);
    // Whether the angles facing the edge in its first two triangles sum to
    // 180 degrees or less. When they do not and a queue is given, the two
    // other edges of each triangle that ShouldDelaunay are pushed.
    static bool IsDelaunay(const eEdge* edge, tEdgeQueue* queue);
    // Replaces the edge by the other diagonal of its two triangles. Refused
    // (false, nothing changed) for a constrained edge, one with fewer or
    // more than two triangles, triangles of two owners, a quadrilateral that
    // is not planar and convex, and a degenerate result. With doFlip false
    // only answers whether it could flip. The flipped triangles are re-filed
    // in the tree; with a queue the edge and the four around it are pushed.
    static bool FlipEdge(eEdge* edge, bool doFlip, eContainer& container, tEdgeQueue* queue);
    // Flips queued edges that are not Delaunay until the queue is empty.
    static void MakeDelaunay(tEdgeQueue& queue, eContainer& container);
    // Collapses, among the edges (consumed), every one whose end vertex
    // carries no information: inside a flat area or on a straight run of
    // border or identical constraints. Normals may turn by at most the
    // angle (degrees). Edges are tried in set order; an edge refused is
    // tried again, before the others, once a collapse has changed the
    // triangles at its ends (a collapse whose kept vertex is one of them or
    // a neighbour of one), so the work grows with the edges and their
    // neighbourhoods, not with their square. With a queue, each collapse
    // repairs around its vertex (CollapseEdge) and the flips a refused
    // collapse left behind are repaired at once; nothing else is flipped.
    static void Simplify(eContainer& container, tEdgeList& edges, float angle, tEdgeQueue* queue);
    // Refused edges Simplify has tried again after a collapse, since
    // start-up.
    static int64_t GetSimplifyRetryCount();
    // Whether the edge's vertex pVerts[end] may be merged into the other
    // end. Edges flipped away from it stay flipped unless a normal turned
    // too far, or a triangle would face against the ground around the
    // vertex (the sum of its triangles' cross products: a sliver facing
    // the wrong way by rounding alone would otherwise open into a fold);
    // then they are flipped back, latest first, which gives the triangles
    // back as they were. Flips that stay are pushed onto the queue when one
    // is given, for the repair.
    static bool CanCollapseEdge(eEdge* edge, int end, float cosLimit, eContainer& container,
                                tEdgeQueue* flippedQueue = nullptr);
    // Flips the flippable edges at vert (other than edge) away from it,
    // collecting them in flipped and, latest first, in order.
    static void FlipEdgesAwayFromVert(eEdge* edge, eVert* vert, tEdgeList& flipped, eContainer& container,
                                      tEdgeQueue* order = nullptr);
    // Merges the edge's vertex pVerts[end] into the other end: the
    // triangles on the edge go, their other edges at that vertex merge
    // into the edges they fold onto, and the edges moved to the other end
    // are added to edges.
    static void CollapseEdge(eEdge* edge, int end, eContainer& container, tEdgeList& edges, tEdgeQueue* queue);
    // Frees a triangle flattened by the collapse of collapsing, moving the
    // other triangles of merged (at vert) onto the triangle's third edge.
    static void DeleteDegenerate(eTri* tri, eEdge* collapsing, eEdge* merged, eVert* vert, eContainer& container);
    // Re-files every triangle around the vertex in the tree; with a queue
    // pushes the edges at the vertex and the triangles' edges opposite it
    // that ShouldDelaunay.
    static void RefileAroundVert(eVert* vert, eContainer& container, tEdgeQueue* queue);

    // Cutting a segment into a triangle as constrained edges
    // (eNavMeshTessellate.cpp). Where a point lies in a triangle, as bits:
    // inside, on vertex 0, 1 or 2, on edge slot 0, 1 or 2. A vertex class
    // carries the bits of its two edges as well.
    static constexpr unsigned kClassInside = 0x01;
    static constexpr unsigned kClassVert0 = 0x52;
    static constexpr unsigned kClassVert1 = 0x34;
    static constexpr unsigned kClassVert2 = 0x68;
    static constexpr unsigned kClassVertBits = 0x0E;
    static constexpr unsigned kClassEdgeBits = 0x70;
    // The class of the point in the triangle and the point snapped onto the
    // vertex or edge it lies on: within 0.05 of a vertex, or of an edge that
    // is constrained, a border, or (for interior edges) within 0.001.
    static unsigned TessellateClassify(eTri* tri, const mVec3& point, mVec3* snapped);
    // Cuts the segment between two classified points of the triangle in as
    // constrained edges for the object (dynamic) or for the region's data.
    // True when the mesh's triangles changed, so that a walk over them must
    // start again.
    static bool Tessellate(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned endClass,
                           eContainer& container, bool dynamic, cHandle object);
    static bool TessellateVertVert(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned endClass,
                                   eContainer& container, bool dynamic, cHandle object);
    static bool TessellateVertEdge(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned endClass,
                                   eContainer& container, bool dynamic, cHandle object);
    static bool TessellateVertTri(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned endClass,
                                  eContainer& container, bool dynamic, cHandle object);
    static bool TessellateEdgeEdge(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned endClass,
                                   eContainer& container, bool dynamic, cHandle object);
    static bool TessellateEdgeTri(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned endClass,
                                  eContainer& container, bool dynamic, cHandle object);
    static bool TessellateTriTri(eTri* tri, const eRawEdge& segment, unsigned startClass, unsigned endClass,
                                 eContainer& container, bool dynamic, cHandle object);
    // Splits the edge at the point: the new vertex, or null with nothing
    // changed when the point is one of its ends or memory runs out. Without
    // a queue the mesh is made Delaunay again before returning.
    static eVert* TessellateOnEdge(eEdge* edge, const mVec3& point, eContainer& container, tEdgeQueue* queue,
                                   eEdge** newEdge);
    // Splits the triangle into three at the point; newTris gets the
    // triangle and the two new ones, newEdges the three new spokes.
    static eVert* TessellateOnTri(eTri* tri, const mVec3& point, eContainer& container, tEdgeQueue* queue,
                                  eTri** newTris, eEdge** newEdges);
    // Constrains the edge from a to b and adds the constrained edges at both
    // to constrained; false when there is no such edge.
    static bool TessellateMark(eVert* a, eVert* b, bool dynamic, cHandle object, eContainer& container,
                               tEdgeList& constrained);
    // Whether the point lies within tolerance of the segment from a to b
    // (along it, the segment grown by the tolerance at both ends); the
    // closest point on its line and the squared distance (-1 when off
    // its length) are given back.
    static bool IsPointOnEdge(const mVec3& point, const mVec3& a, const mVec3& b, mVec3* closest,
                              float* distanceSquared, float tolerance);

    // Obstacles cut into the walkable mesh (eNavMeshProject.cpp). Project
    // looks down -Z: every triangle of source whose outline (silhouette
    // seen from above, open borders, and the cuts along the two planes of
    // the slab of the given height above each walkable triangle) lies over
    // a walkable triangle is dropped onto it and cut in as constrained edges
    // for the object; source is emptied. The caller holds s_lock.
    class eProjectFinder;
    // Points a triangle clipped by two planes can have.
    static constexpr int kMaxClipPoints = 5;
    // Walks of the walkable tree per obstacle triangle.
    static constexpr int kMaxProjectWalks = 75;
    static void Project(eContainer& source, float height, bool project, cHandle object);
    // Walks of the walkable tree Project has made since start-up.
    static int64_t GetProjectWalkCount();
    // Marks every edge of source that is not part of the outline seen along
    // direction (eEdge::kProjectionMark); clears it on the others.
    static void ProjectMaskEdges(eContainer& source, const mVec3& direction);
    // The triangle of the edge that decides its mark: the steepest one
    // facing against direction, else a nearly vertical one, else null.
    // Triangles facing along direction get eTri::kProjectionMark.
    static eTri* ProjectMaskTri(const eEdge* edge, const mVec3& direction);
    // The triangle clipped to where both planes keep it (at most
    // kMaxClipPoints points, each with the mark of the edge that starts
    // there); false when nothing, or only masked edges of a triangle
    // facing down, is left.
    static bool ClipTriangle(const eTri* tri, const mPlane& lower, const mPlane& upper, int* count, mVec3* points,
                             bool* masks);
    // One clipping pass of a polygon by a plane; the edge along the plane
    // where the polygon leaves it is unmasked. False when nothing is left
    // or more than kMaxClipPoints points would come out.
    static bool ClipPolygon(int count, const mVec3* points, bool* masks, const mPlane& plane, int& outCount,
                            mVec3* outPoints, bool* outMasks);
    // The part of the segment inside the triangle (normal: its unit
    // normal); a segment equal to one of its edges is taken whole. False
    // when nothing is left.
    static bool ClipEdge(const eRawTri& tri, const mVec3& normal, const eRawEdge& segment, eRawEdge* out);

    // Geometry added at run time (eNavMeshGeom.cpp). Surfaces sort into
    // walkable and collider by the configuration's masks; a model's
    // triangles go into the shared containers under this object's id, and
    // an obstacle's (a live object handle) into a temporary container that
    // is projected onto the walkable floor and then dropped.
    struct eSurfaceCounts
    {
        int32_t nWalkable = 0;
        int32_t nCollider = 0;
    };
    // Counters given instead of building are only ever incremented. A
    // static model adds its collision mesh under this object's id (the
    // handle is not used); a dynamic model goes to AddModel; other geoms
    // add nothing. Shapes of mesh state 1 or more are passed over.
    void AddGeom(const eGeom* geom, eSurfaceCounts* counts, cHandle object) const;
    // A dynamic model's collision shapes as obstacles of the object: a
    // triangle-mesh shape through AddMeshShape, any other shape as the box
    // of each of its sub-shapes whose surface is used, placed on the
    // model's current pose. Takes no lock itself.
    void AddModel(const eDynamicModel* model, cHandle object, eSurfaceCounts* counts) const;
    void AddMeshShape(const eGeom* geom, const eMeshShape* shape, const mOCS& frame, bool project, cHandle object,
                      bool asBoxes, eSurfaceCounts* counts) const;
    // The box's 12 outward triangles placed by frame, with owner id id. An
    // empty box (minimum above maximum on every axis) adds nothing, and so
    // does a box to be projected whose object does not resolve: projection
    // empties what it projects, so a shared container is never handed to it.
    void AddBox(const mBox& box, const mOCS& frame, bool project, cHandle object, bool walkable,
                unsigned char id) const;
    // A surface is used when its flag 1 is clear and its mask makes it
    // either walkable or a collider, not both.
    bool IsValidSurface(const eSurfaceProperty* surface, const eCollisionMask* mask, cBitmask walkableMask,
                        cBitmask colliderMask, bool* walkable, bool* collider) const;
    // Releases the walkable edges the object constrains and simplifies the
    // freed area, under s_lock.
    void RemoveDynamicObject(cHandle object) const;
    // The 8 corners of the box placed by frame (corner k takes the
    // maximum x with bit 2, y with bit 1, z with bit 0) and the corner
    // triples of its 12 outward triangles.
    static void GetBoxCorners(const mBox& box, const mOCS& frame, mVec3* corners);
    static const unsigned char kBoxTriangles[12][3];

    // Debug drawing (eNavMeshDraw.cpp): the triangles a frustum walk finds,
    // coloured by container and marks, and the recorded test points.
    class eDrawFinder;
    // Queues a box or ray helper per test point, copied under s_lock.
    static void DrawTestPoints(eDrawContext& context, const eCamera& camera);
};
