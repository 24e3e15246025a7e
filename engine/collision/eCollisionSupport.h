#pragma once
// The support feature of a convex shape: the part of it that lies deepest
// along a direction, told as a point, an edge, a triangle, a polygonal face
// or a circle, with the vertex pool its ids point into. A shape may copy all
// its vertices into the pool (a box copies its 8 corners) so that its ids
// stay the same from one step to the next. Pair tests keep two of them on
// the stack.
//
// The pool holds at most 64 vertices and a feature at most 64 ids; a shape
// that offers more has the surplus dropped.
#include "math/mOCS.h"

#include <cstdint>

class eCollisionSupport
{
public:
    static constexpr int kMaxPoints = 64;

    // The feature kinds; also the row and column of the contact-function
    // table.
    enum eKind : int32_t
    {
        kPoint = 0,
        kEdge = 1,
        kTriangle = 2,
        kFace = 3,
        kCircle = 4,
    };

    // A point with no ids and an empty pool, every edge flag set; nothing
    // else is cleared.
    eCollisionSupport() = default;

    // Each copies poolSize vertices (at most 64) into the pool.
    void SetPoint(int poolSize, const mVec3* pool, int id);
    void SetEdge(int poolSize, const mVec3* pool, int first, int second, unsigned edgeFlags);
    // A polygon of idCount ids (at most 64) in winding order; the edge flags
    // stay as they were.
    void SetFace(int poolSize, const mVec3* pool, int idCount, const unsigned char* ids, int faceId);

    // Moves the support into the frame's parent space: the pool's vertices
    // for the polygonal kinds, the circle's frame for a circle.
    void Xform(const mOCS& frame);

    mVec3 points[kMaxPoints];
    int32_t ids[kMaxPoints];
    mOCS circleFrame;       // circles: rows with the axis (the circle's normal) third, the centre as position
    float circleRadius;     // circles
    int32_t faceId = 0;     // the shape's number of the face (or cap) the feature is
    int32_t kind = kPoint;
    int32_t numIds = 0;
    int32_t numPoints = 0;
    // An edge: 0 when it yields no contacts. A triangle or face: bit i set
    // when the edge from id i to id i + 1 (wrapping) is a real edge.
    uint32_t edgeFlags = 0xFFFFFFFFu;

private:
    void SetPool(int poolSize, const mVec3* pool);
};
