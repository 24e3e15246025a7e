#pragma once
// The submerged surface of a shape in a fluid, collected for the drag
// force: surface triangles in the shape's local space (each counter-clockwise
// seen from outside the shape) and an area that does not depend on the
// direction. The fluid code zeroes the base area and the count, lets the
// shape fill it, sets the shape's world frame and asks for the frontal area
// along the direction of motion.
//
// It holds 256 triangles; every writer checks for room before it stores one
// and drops the triangle when the store is full.
#include "math/mOCS.h"

class eDragAreaUtil
{
public:
    static constexpr int kMaxTriangles = 256;

    // Stores the triangle while there is room.
    void AddTriangle(const mVec3& p0, const mVec3& p1, const mVec3& p2)
    {
        if (numTriangles >= kMaxTriangles)
            return;
        mVec3* t = triangles[numTriangles++];
        t[0] = p0;
        t[1] = p1;
        t[2] = p2;
    }
    // Every face of a polyhedron lying wholly under the surface, each fanned
    // from its first corner. The faces' ids are concatenated, faceCounts
    // holds one count per face; a face naming a vertex at or past
    // vertexCount adds nothing.
    void AddHull(const mVec3* vertices, int vertexCount, const unsigned char* faceIds,
                 const unsigned char* faceCounts, int faceCount);
    // The frontal area along a unit world direction: each triangle facing
    // along it adds its area projected onto the plane perpendicular to it;
    // then the base area.
    float ComputeDrag(const mVec3& direction) const;

    mOCS frame = mOCS::Identity(); // world frame of the shape; only its basis is used
    float baseArea = 0.0f;
    int numTriangles = 0;
    mVec3 triangles[kMaxTriangles][3];
};
