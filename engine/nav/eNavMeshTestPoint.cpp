/*
 * Records cases for debugging: points and segments go into a fixed static array from the front,
 * and triangles get a flag.
 */
#include "engine/nav/eNavMeshTestPoint.h"

#include "engine/nav/eNavMeshElements.h"

eNavMesh::eTestPoint eNavMesh::s_testPoints[eNavMesh::kMaxTestPoints];
int eNavMesh::s_nTestPoints = 0;

eNavMesh::eTestPoint::eTestPoint(const eEdge& edge, eColor c)
    : a(edge.pVerts[0]->pos), b(edge.pVerts[1]->pos), color(c), isEdge(1)
{
}

eNavMesh::eTestPoint::eTestPoint(const eRawEdge& edge, eColor c) : a(edge.start), b(edge.end), color(c), isEdge(1)
{
}

void eNavMesh::AddTestPoint(const eTestPoint& point)
{
    // Once the array is full, later records are dropped and the earliest ones stay.
    if (s_nTestPoints < 0 || s_nTestPoints >= kMaxTestPoints)
        return;
    s_testPoints[s_nTestPoints++] = point;
}

void eNavMesh::AddTestTri(eTri* tri)
{
    tri->flags |= eTri::kTestMark;
}
