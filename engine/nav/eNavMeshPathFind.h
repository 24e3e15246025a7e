#pragma once
// The path search's pieces: the search node, the finder that drops a point
// onto the walkable mesh, and what the last query did.
#include "engine/nav/eNavMeshElements.h"
#include "math/mRay.h"

// One triangle entered by the search.
struct eNavMesh::eFindNode
{
    mVec3 point;              // where the path crosses into the triangle (the start point for node 0)
    eTri* pTri = nullptr;     // the triangle it stands for
    eEdge* pEdge = nullptr;   // the edge crossed to enter it; null for node 0
    float cost = 0.0f;        // length of the legs from the start point to point
    float estimate = 0.0f;    // cost plus the straight distance from point to the goal
    eFindNode* pParent = nullptr;
};

// The finder of a probe walk: of the triangles handed to it whose front
// (counter-clockwise side) the ray meets within its length, it keeps the
// one met nearest the ray's origin (the first handed over on a tie). The
// walk goes on over every candidate.
class eNavMesh::ePathTriFinder
{
public:
    explicit ePathTriFinder(const mRay* ray) : pRay(ray) {}
    bool OnFound(eTri* tri);

    const mRay* pRay;
    mVec3 hit = mVec3::Zero();
    eTri* pTri = nullptr;
    float distance = 0.0f; // along the ray to hit, once pTri is set
};

struct eNavMesh::ePathQueryStats
{
    int nodes = 0;        // search nodes created
    int widthQueries = 0; // passage widths measured
    // The node whose point came nearest the goal among those expanded (the
    // start when none came nearer), and that point.
    int nearestNode = 0;
    mVec3 nearestPoint = mVec3::Zero();
};
