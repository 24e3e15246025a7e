#pragma once
// The narrow phase: static functions only. A pair function collides shape A
// with shape B, each placed by its world frame, and appends what it finds to
// the contact info: contacts whose normals point from A toward B, or, when
// the shapes are apart, a separating axis. It returns true when the shapes
// overlap. Functions with a compound or mesh operand also take that
// operand's sub-shape index (a compound's child, a mesh's tri-list).
//
// The shape dispatch (eShape::Collide) chooses the function for a pair and
// the order of its operands. The separating-axis and GJK/EPA tests, the
// compound and the mesh tests are not built yet: their functions answer
// false and leave the info untouched.
#include "math/mBox.h"

class eBoxShape;
class eCapsuleShape;
class eCollisionContactInfo;
class eCompoundShape;
class eConvexHullShape;
class eMeshShape;
class eMultiSphereShape;
class eShape;
class eSphereShape;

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

    // Any two convex shapes: GJK, then EPA for the depth.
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
};
