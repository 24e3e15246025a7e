#pragma once
// The narrow phase: static functions only. A pair function collides shape A
// with shape B, each placed by its world frame, and appends what it finds to
// the contact info: contacts whose normals point from A toward B, or, when
// the shapes are apart, a separating axis. It returns true when the shapes
// overlap. Functions with a compound or mesh operand also take that
// operand's sub-shape index (a compound's child, a mesh's tri-list).
//
// The shape dispatch (eShape::Collide) chooses the function for a pair and
// the order of its operands.
#include "math/mBox.h"

class eBoxShape;
class eCapsuleShape;
class eCollisionContactInfo;
class eCollisionSupport;
class eCompoundShape;
class eConvexHullShape;
class eMeshShape;
struct mPlane;
class eMultiSphereShape;
class eShape;
class eSphereShape;
struct eContactResult;

class eCollision
{
public:
    eCollision() = delete;

    // One axis of a separating-axis test. The caller projects both shapes
    // onto the axis (a centre and an interval each) and starts minDepth at
    // the largest float before its first axis. Returns false, with the axis
    // recorded in info, when the intervals are apart; touching intervals
    // overlap at depth 0. Otherwise the overlap (the smaller of the two, the
    // second on a tie) replaces minDepth and the best axis when it is
    // strictly smaller, so the first axis tested wins ties. The best axis is
    // the fixed axis, or, with orientByCentres, the axis turned to point from
    // A's centre toward B's (the negated axis when the centres are equal).
    static bool TestSeperationAxis(float centreA, float minA, float maxA, float centreB, float minB, float maxB,
                                   const mVec3& axis, float* minDepth, mVec3* bestAxis, eCollisionContactInfo* info,
                                   bool orientByCentres, const mVec3& fixedAxis);
    // True when the bounding box of the triangle's three vertices overlaps
    // the box (closed intervals on every axis).
    static bool AABBContainsTriangle(const mVec3* vertices, const mBox& box);

    // Feature contacts. A feature function turns two support features into
    // at most 32 contact points (first point on the first feature) and
    // returns their number. The table is indexed by the kinds of the first
    // and second feature; only pairs whose first kind is not above the
    // second have a function.
    using ContactFunc = int (*)(const eCollisionSupport* first, const eCollisionSupport* second,
                                eContactResult* results);
    static constexpr int kMaxResults = 32;
    static ContactFunc s_contactFunc[5][5];
    static void InitContactFunctions();

    // Adds the contacts of A's and B's features to the info, every one with
    // the given normal and depth, pointA on A's feature. With transform the
    // features and the normal are in the frame's local space and the
    // contacts are carried to world space; without it the frame is ignored.
    static void GenerateContacts(const eCollisionSupport* a, const eCollisionSupport* b,
                                 eCollisionContactInfo* info, const mVec3& normal, float depth, bool transform,
                                 const mOCS& frame);
    // The features of two placed shapes along the normal (A's toward B, B's
    // toward A), made into contacts as GenerateContacts does.
    static void GenerateShapeContacts(const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb,
                                      eCollisionContactInfo* info, const mVec3& normal, float depth, bool transform,
                                      const mOCS& frame);

    static int GetPointPointContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                     eContactResult* results);
    static int GetPointEdgeContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                    eContactResult* results);
    static int GetPointTriContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                   eContactResult* results);
    static int GetPointFaceContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                    eContactResult* results);
    static int GetPointCircleContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                      eContactResult* results);
    static int GetEdgeEdgeContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                   eContactResult* results);
    static int GetEdgeTriContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                  eContactResult* results);
    static int GetEdgeFaceContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                   eContactResult* results);
    static int GetEdgeCircleContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                     eContactResult* results);
    static int GetTriTriContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                 eContactResult* results);
    static int GetTriFaceContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                  eContactResult* results);
    static int GetTriCircleContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                    eContactResult* results);
    static int GetFaceFaceContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                   eContactResult* results);
    static int GetFaceCircleContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                     eContactResult* results);
    static int GetCircleCircleContacts(const eCollisionSupport* first, const eCollisionSupport* second,
                                       eContactResult* results);

    // Clips polygon G by the side planes of polygon F and projects what is
    // left onto F's plane (first point on F, second on G). Points on an edge
    // i of F whose bit is clear in edgeMask are dropped. Working polygons
    // hold 32 entries; the surplus is dropped.
    static int Clip(const eCollisionSupport* f, const eCollisionSupport* g, eContactResult* results,
                    unsigned edgeMask);
    // Points of polygon F inside the circle's cylinder, crossings of F's
    // edges with it and the circle's four rim points inside F's sides; at
    // most 32.
    static int ClipCircle(const eCollisionSupport* f, const eCollisionSupport* circle, eContactResult* results,
                          unsigned edgeMask);
    // The ray origin + t * dir (dir a unit vector) against the infinite
    // cylinder of the radius around the line through centre along the unit
    // axis: the entry and exit parameters. A ray parallel to the axis never
    // hits.
    static bool IntersectCylinder(const mVec3& axis, const mVec3& centre, float radius, const mVec3& origin,
                                  const mVec3& dir, float* entry, float* exit);

    // GJK over the Minkowski difference A - B. True when the shapes overlap,
    // with the enclosing tetrahedron in simplex (count 4), or when they
    // touch: a support that reaches the origin but grows the simplex no
    // further (it repeats a point, or gains less than a small fraction of
    // the points' size) stops the walk on the difference's boundary, with
    // fewer than 4 points and the touching direction (from A toward B) in
    // closest. False when apart, with the last simplex and, when a
    // direction proved the separation, that direction (pointing from A
    // toward B) in closest, else zero. iterations receives the number of
    // iterations run; each output may be null.
    static bool GJK(const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb, const mVec3& initialDir,
                    int iterationLimit, mVec3* simplex, mVec3* closest, int* simplexCount, int* iterations);
    // The support of A - B along dir (normalised first when not zero).
    static void GJKGetSupport(const mVec3& dir, const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb,
                              mVec3* out);
    // The simplex steps of GJK; the newest point is the last.
    static void UpdateSimplexTri(mVec3* simplex, int* count, mVec3* dir);
    static bool UpdateSimplexTetra(mVec3* simplex, int* count, mVec3* dir);
    static bool UpdateClosestTri(const mVec3& u, const mVec3& v, const mVec3& a, const mVec3& p1, const mVec3& p2,
                                 const mVec3& ao, float* bestSq, mVec3* bestSimplex, int* count, mVec3* dir);
    // Expands GJK's enclosing tetrahedron to the face of A - B nearest the
    // origin: its normal (from A toward B) and its distance (the depth). A
    // tetrahedron without volume is not expanded: the pair is judged along
    // the normal of its widest face, whichever way clears it sooner.
    static void EPA(const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb, const mVec3* simplex,
                    mVec3* normal, float* depth, int iterationLimit, int* iterations);
    // A direction that separates A from B (not normalised); false when GJK
    // finds none.
    static bool GetSeperationAxis(const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb, mVec3* axis);

    // Convex pairs: separating axes with feature contacts.
    static bool BoxBox(const eBoxShape& a, const eBoxShape& b, const mOCS& fa, const mOCS& fb,
                       eCollisionContactInfo* info);
    static bool BoxSphere(const eBoxShape& a, const eSphereShape& b, const mOCS& fa, const mOCS& fb,
                          eCollisionContactInfo* info);
    static bool BoxMultiSphere(const eBoxShape& a, const eMultiSphereShape& b, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info);
    static bool BoxCapsule(const eBoxShape& a, const eCapsuleShape& b, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info);
    static bool BoxConvexHull(const eBoxShape& a, const eConvexHullShape& b, const mOCS& fa, const mOCS& fb,
                              eCollisionContactInfo* info);
    static bool SphereSphere(const eSphereShape& a, const eSphereShape& b, const mOCS& fa, const mOCS& fb,
                             eCollisionContactInfo* info);
    static bool SphereMultiSphere(const eSphereShape& a, const eMultiSphereShape& b, const mOCS& fa, const mOCS& fb,
                                  eCollisionContactInfo* info);
    static bool SphereCapsule(const eSphereShape& a, const eCapsuleShape& b, const mOCS& fa, const mOCS& fb,
                              eCollisionContactInfo* info);
    static bool SphereConvexHull(const eSphereShape& a, const eConvexHullShape& b, const mOCS& fa, const mOCS& fb,
                                 eCollisionContactInfo* info);
    static bool MultiSphereMultiSphere(const eMultiSphereShape& a, const eMultiSphereShape& b, const mOCS& fa,
                                       const mOCS& fb, eCollisionContactInfo* info);
    static bool MultiSphereCapsule(const eMultiSphereShape& a, const eCapsuleShape& b, const mOCS& fa,
                                   const mOCS& fb, eCollisionContactInfo* info);
    static bool MultiSphereConvexHull(const eMultiSphereShape& a, const eConvexHullShape& b, const mOCS& fa,
                                      const mOCS& fb, eCollisionContactInfo* info);
    static bool CapsuleCapsule(const eCapsuleShape& a, const eCapsuleShape& b, const mOCS& fa, const mOCS& fb,
                               eCollisionContactInfo* info);
    static bool CapsuleConvexHull(const eCapsuleShape& a, const eConvexHullShape& b, const mOCS& fa,
                                  const mOCS& fb, eCollisionContactInfo* info);
    static bool ConvexHullConvexHull(const eConvexHullShape& a, const eConvexHullShape& b, const mOCS& fa,
                                     const mOCS& fb, eCollisionContactInfo* info);
    // Any shape against each sphere of a multi-sphere.
    static bool ShapeMultiSphere(const eShape& a, const eMultiSphereShape& b, const mOCS& fa, const mOCS& fb,
                                 eCollisionContactInfo* info);

    // Any two convex shapes: GJK, then EPA for the depth; touching shapes
    // (GJK stopped on the boundary) get depth 0 along the touching direction.
    static bool GenericConvexCollide(const eShape& a, const eShape& b, const mOCS& fa, const mOCS& fb,
                                     eCollisionContactInfo* info);

    // A shape against child `child` of a compound.
    static bool BoxCompound(const eBoxShape& a, const eCompoundShape& b, int child, const mOCS& fa, const mOCS& fb,
                            eCollisionContactInfo* info);
    static bool SphereCompound(const eSphereShape& a, const eCompoundShape& b, int child, const mOCS& fa,
                               const mOCS& fb, eCollisionContactInfo* info);
    static bool MultiSphereCompound(const eMultiSphereShape& a, const eCompoundShape& b, int child, const mOCS& fa,
                                    const mOCS& fb, eCollisionContactInfo* info);
    static bool CapsuleCompound(const eCapsuleShape& a, const eCompoundShape& b, int child, const mOCS& fa,
                                const mOCS& fb, eCollisionContactInfo* info);
    static bool ConvexHullCompound(const eConvexHullShape& a, const eCompoundShape& b, int child, const mOCS& fa,
                                   const mOCS& fb, eCollisionContactInfo* info);
    static bool ShapeCompound(const eShape& a, const eCompoundShape& b, int child, const mOCS& fa, const mOCS& fb,
                              eCollisionContactInfo* info);
    static bool CompoundCompound(const eCompoundShape& a, const eCompoundShape& b, int childA, int childB,
                                 const mOCS& fa, const mOCS& fb, eCollisionContactInfo* info);

    // A shape against tri-list `triList` of a mesh.
    static bool BoxMesh(const eBoxShape& a, const eMeshShape& b, int triList, const mOCS& fa, const mOCS& fb,
                        eCollisionContactInfo* info);
    static bool SphereMesh(const eSphereShape& a, const eMeshShape& b, int triList, const mOCS& fa, const mOCS& fb,
                           eCollisionContactInfo* info);
    static bool MultiSphereMesh(const eMultiSphereShape& a, const eMeshShape& b, int triList, const mOCS& fa,
                                const mOCS& fb, eCollisionContactInfo* info);
    static bool CapsuleMesh(const eCapsuleShape& a, const eMeshShape& b, int triList, const mOCS& fa,
                            const mOCS& fb, eCollisionContactInfo* info);
    static bool ConvexHullMesh(const eConvexHullShape& a, const eMeshShape& b, int triList, const mOCS& fa,
                               const mOCS& fb, eCollisionContactInfo* info);
    static bool CompoundMesh(const eCompoundShape& a, const eMeshShape& b, int child, int triList, const mOCS& fa,
                             const mOCS& fb, eCollisionContactInfo* info);
    static bool ShapeMesh(const eShape& a, const eMeshShape& b, int triList, const mOCS& fa, const mOCS& fb,
                          eCollisionContactInfo* info);

    // One mesh triangle against a shape placed by rel in the mesh's frame:
    // a separating-axis test over the triangle's face, corners and edges.
    // corners are the triangle's three corners; edgeDirs receives its unit
    // edge directions (edge i from corner i + 1 to corner i) for its
    // support; flags says which edges (bits 0-2) and corners (bits 3-5) are
    // real: an axis of an inactive one still separates and still sets the
    // depth, but reports the reversed face normal, as does a box's or hull's
    // own axis where the triangle meets it with an inactive edge or corner
    // (so nothing catches on the seams of a floor). depth starts at the
    // largest float; depth and normal (from the shape into the triangle)
    // receive the shallowest axis. False, with the axis in info, when an
    // axis separates.
    static bool SphereTriangle(const mVec3* corners, mVec3* edgeDirs, unsigned flags, const mPlane& plane,
                               const eSphereShape& sphere, const mOCS& rel, float* depth, mVec3* normal,
                               eCollisionContactInfo* info);
    // boxMin and boxMax: the box's interval on each of its own three axes.
    static bool BoxTriangle(const mVec3* corners, mVec3* edgeDirs, unsigned flags, const mPlane& plane,
                            const eBoxShape& box, const mOCS& rel, const float* boxMin, const float* boxMax,
                            float* depth, mVec3* normal, eCollisionContactInfo* info);
    // ends: the capsule's two segment end points in the mesh's frame.
    static bool CapsuleTriangle(const mVec3* corners, mVec3* edgeDirs, unsigned flags, const mPlane& plane,
                                const eCapsuleShape& capsule, const mOCS& rel, const mVec3* ends, float* depth,
                                mVec3* normal, eCollisionContactInfo* info);
    // The hull's face normals and edge directions in the mesh's frame.
    static bool ConvexHullTriangle(const mVec3* corners, mVec3* edgeDirs, unsigned flags, const mPlane& plane,
                                   const eConvexHullShape& hull, const mOCS& rel, int faceCount, int edgeCount,
                                   const mVec3* faceNormals, const mVec3* edgeNormals, float* depth, mVec3* normal,
                                   eCollisionContactInfo* info);
};
