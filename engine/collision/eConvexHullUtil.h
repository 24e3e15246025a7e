#pragma once
// Mass integrals of a closed polyhedron, accumulated triangle by triangle
// (the divergence-theorem integration of Mirtich in Eberly's short form,
// with only the seven terms a diagonal inertia needs), and the clipping of a
// convex polyhedron by a plane that integrates the part under it.
#include "math/mPlane.h"

class eDragAreaUtil;

class eConvexHullUtil
{
public:
    // The largest vertex count ClipHull takes, and its limit on the points of
    // one clipped face and on the segments of the cap.
    static constexpr int kMaxPoints = 256;

    // Adds a triangle of the surface, counter-clockwise seen from outside.
    void AddTriangle(const mVec3& p0, const mVec3& p1, const mVec3& p2);
    // Turns the sums into the volume, the centroid and the diagonal inertia
    // per unit mass about the origin (both left zero for a zero volume), and
    // scales the integrals.
    void Finish();

    // Integrates into out the part of a convex polyhedron on the negative
    // side of the plane (a vertex on the plane counts as under it), closed by
    // a cap in the plane, and adds that part's surface (not the cap) to drag
    // when given. The faces are counter-clockwise seen from outside: their
    // ids concatenated, one count per face. False, with no result, for more
    // than 256 vertices, a face naming a vertex past the vertices, more than
    // 256 points in one clipped face or more than 256 cap segments; every
    // buffer is checked before it is written.
    static bool ClipHull(const mPlane& plane, const mVec3* vertices, int vertexCount, const unsigned char* faceIds,
                         const unsigned char* faceCounts, int faceCount, eConvexHullUtil* out, eDragAreaUtil* drag);

    // While accumulating, the raw sums for the volume, the first moments and
    // the squared-coordinate integrals of x, y and z; after Finish, scaled.
    float integrals[7] = {};
    mVec3 centroid = mVec3::Zero();
    mVec3 inertia = mVec3::Zero();
    float enclosedVolume = 0.0f;
};
