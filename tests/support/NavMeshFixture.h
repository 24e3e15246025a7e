#pragma once
// Navigation test helpers: the navigation pool given memory for one test,
// the shared mesh made for one test, grid floors added triangle by triangle, a brute-force box query to hold
// walks against, and a checker of a container's whole bookkeeping.
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/nav/eNavMeshPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

// Gives eNavMesh::s_pool a heap of the size for the scope's life and takes
// it away again (every element must be gone by then).
class NavPoolScope
{
public:
    explicit NavPoolScope(unsigned bytes = 4u << 20);
    ~NavPoolScope();
    NavPoolScope(const NavPoolScope&) = delete;
    NavPoolScope& operator=(const NavPoolScope&) = delete;

    // Bytes of the pool in use now.
    static unsigned UsedBytes();
};

// The shared mesh made as video start-up makes it, from a configuration of
// the test's own (a navigation pool of poolBytes) that is put back and
// torn down afterwards, and a navigation path that holds whatever queries
// store (freed before the mesh goes).
class NavSharedMeshTest : public testing::Test
{
protected:
    explicit NavSharedMeshTest(int poolBytes = 8 << 20) { m_config.m_nNavMeshMemPoolSize = poolBytes; }
    void SetUp() override;
    void TearDown() override;

    eConfigBase m_config;
    eConfigBase* m_saved = nullptr;
    eNavMeshPath m_path;
};

// A floor of n x m squares of the given size in the plane z, from origin
// along +x (n) and +y (m). Each square is two triangles wound
// counter-clockwise seen from above: (x0,y0) (x1,y0) (x1,y1), then
// (x0,y0) (x1,y1) (x0,y1). The answers of AddTri in that order (null where
// it refused).
struct NavGridFloor
{
    mVec3 origin = mVec3(0.0f, 0.0f, 0.0f);
    int n = 4;
    int m = 4;
    float cell = 1.0f;
    uint8_t id = 1;
    float tolerance = 0.0f;
    // Squares whose i + j is odd get id + 1, so that every vertex inside
    // the floor or on its sides touches triangles of two owners.
    bool alternateIds = false;

    // The corners of triangle k (0 .. 2nm - 1) in the order it is added.
    void Corners(int k, mVec3 out[3]) const;
    int GetTriangleCount() const { return 2 * n * m; }
    uint8_t IdOf(int k) const;
    std::vector<eNavMesh::eTri*> AddTo(eNavMesh::eContainer& container) const;
};

// The container's edge between two positions (either way round), or null.
eNavMesh::eEdge* NavEdgeBetween(const eNavMesh::eContainer& container, const mVec3& p, const mVec3& q);

// Every triangle of the container (by its id sets).
std::vector<eNavMesh::eTri*> NavAllTriangles(const eNavMesh::eContainer& container);

// The triangles of the container whose boxes (eTri::GetBox) touch the box,
// found without the tree.
std::set<eNavMesh::eTri*> NavBruteForceBoxQuery(const eNavMesh::eContainer& container, const mBox& box);

// The triangles a box walk of the container hands to its finder.
std::set<eNavMesh::eTri*> NavBoxWalk(eNavMesh::eContainer& container, const mBox& box);

// The container's bookkeeping holds together: every triangle IsValid and sits
// on the triangle lists of its three edges, which are container edges; every
// vertex's edge list and every edge's triangle list is linked both ways and
// holds only elements that use it; every edge is listed at both its
// vertices; the id sets hold each triangle once, under its id, none empty;
// the tree holds exactly the filed triangles, each record in a node ring of
// the tree; edgesByObject mirrors the edges' handle sets.
testing::AssertionResult NavCheckContainer(const eNavMesh::eContainer& container);

// Every unconstrained edge between two coplanar triangles of one owner is
// locally Delaunay (NavDelaunayFaults).
testing::AssertionResult NavCheckDelaunay(const eNavMesh::eContainer& container);
