/*
 * Fills a support feature from a shape's vertices and moves it between spaces. Each setter records
 * the kind and ids, then copies the vertices, so the ids index the stored copy; Xform relies on
 * that kind.
 */
#include "engine/collision/eCollisionSupport.h"

namespace
{
int Capped(int n)
{
    // For example, -3 becomes 0 and 70 becomes 64.
    return n < 0 ? 0 : (n > eCollisionSupport::kMaxPoints ? eCollisionSupport::kMaxPoints : n);
}
} // namespace

void eCollisionSupport::SetPool(int poolSize, const mVec3* pool)
{
    numPoints = Capped(poolSize);
    for (int i = 0; i < numPoints; ++i)
        points[i] = pool[i];
}

void eCollisionSupport::SetPoint(int poolSize, const mVec3* pool, int id)
{
    kind = kPoint;
    numIds = 1;
    ids[0] = id;
    SetPool(poolSize, pool);
}

void eCollisionSupport::SetEdge(int poolSize, const mVec3* pool, int first, int second, unsigned flags)
{
    kind = kEdge;
    numIds = 2;
    ids[0] = first;
    ids[1] = second;
    edgeFlags = flags;
    SetPool(poolSize, pool);
}

void eCollisionSupport::SetFace(int poolSize, const mVec3* pool, int idCount, const unsigned char* faceIds, int face)
{
    kind = kFace;
    numIds = Capped(idCount);
    for (int i = 0; i < numIds; ++i)
        ids[i] = faceIds[i];
    faceId = face;
    SetPool(poolSize, pool);
}

void eCollisionSupport::Xform(const mOCS& frame)
{
    if (kind == kCircle)
    {
        // Built in a temporary because the circle's frame is both source and destination.
        mOCS moved;
        moved.Xform(circleFrame, frame);
        circleFrame = moved;
        return;
    }
    // Capped again because numPoints is a public field.
    const int n = Capped(numPoints);
    for (int i = 0; i < n; ++i)
    {
        mVec3 p;
        p.Xform(points[i], frame);
        points[i] = p;
    }
}
