/*
 * Gives navigation tests their memory, shared mesh, sample floors and reference answers.
 * NavPoolScope and NavSharedMeshTest change global state and undo it at their end, so containers
 * that use it must not outlive them. NavGridFloor works out each triangle from its index and feeds
 * it to AddTri. The two box queries answer one question by different routes, a scan of all
 * triangles and the container's own walk, so that a test can compare the sets.
 */
#include "tests/support/NavMeshFixture.h"

#include "tests/support/NavMeshCheck.h"

#include "core/cMemPool.h"

#include <map>
#include <sstream>

NavPoolScope::NavPoolScope(unsigned bytes)
{
    eNavMesh::s_pool.GetAllocator()->AllocPoolMemory(bytes, nullptr);
}

NavPoolScope::~NavPoolScope()
{
    eNavMesh::s_pool.GetAllocator()->FreePoolMemory();
}

unsigned NavPoolScope::UsedBytes()
{
    return eNavMesh::s_pool.GetAllocator()->GetUsedSize();
}

void NavSharedMeshTest::SetUp()
{
    m_saved = eConfigBase::s_pInstance;
    // In place before Initialize, so that whatever start-up reads from the configuration is the
    // test's, the pool size included.
    eConfigBase::s_pInstance = &m_config;
    // A failed assertion leaves SetUp at once, but googletest still calls TearDown, which puts
    // m_saved back.
    ASSERT_TRUE(eNavMesh::Initialize());
    ASSERT_EQ(eConfigBase::s_pInstance, &m_config) << "start-up leaves the configuration in place";
}

void NavSharedMeshTest::TearDown()
{
    // As a member, m_path would otherwise be destroyed only after TearDown, when the mesh is
    // already gone.
    m_path.Clear();
    eNavMesh::Uninitialize();
    eConfigBase::s_pInstance = m_saved;
}

void NavGridFloor::Corners(int k, mVec3 out[3]) const
{
    // With n = 4, triangle 13 is the second of square 6, so i = 2 and j = 1; with unit cells from
    // the origin its corners are (2, 1), (3, 2) and (2, 2).
    const int square = k / 2;
    const int i = square % n;
    const int j = square / n;
    const float x0 = origin.x + cell * static_cast<float>(i);
    const float x1 = origin.x + cell * static_cast<float>(i + 1);
    const float y0 = origin.y + cell * static_cast<float>(j);
    const float y1 = origin.y + cell * static_cast<float>(j + 1);
    const float z = origin.z;
    if (k % 2 == 0)
    {
        out[0] = mVec3(x0, y0, z);
        out[1] = mVec3(x1, y0, z);
        out[2] = mVec3(x1, y1, z);
    }
    else
    {
        out[0] = mVec3(x0, y0, z);
        out[1] = mVec3(x1, y1, z);
        out[2] = mVec3(x0, y1, z);
    }
}

uint8_t NavGridFloor::IdOf(int k) const
{
    const int square = k / 2;
    // A checkerboard: with n = 4, square 6 has i + j = 3 and gets id + 1, square 5 has 2 and keeps
    // id.
    return static_cast<uint8_t>(id + (alternateIds ? ((square % n + square / n) & 1) : 0));
}

std::vector<eNavMesh::eTri*> NavGridFloor::AddTo(eNavMesh::eContainer& container) const
{
    std::vector<eNavMesh::eTri*> out;
    out.reserve(static_cast<size_t>(GetTriangleCount()));
    for (int k = 0; k < GetTriangleCount(); ++k)
    {
        mVec3 c[3];
        Corners(k, c);
        // A refused triangle still takes its place as null, so out[k] stays the triangle of
        // Corners(k).
        out.push_back(container.AddTri(c[0], c[1], c[2], IdOf(k), tolerance, false));
    }
    return out;
}

eNavMesh::eEdge* NavEdgeBetween(const eNavMesh::eContainer& container, const mVec3& p, const mVec3& q)
{
    for (eNavMesh::eEdge* e : container.edges)
    {
        const mVec3& a = e->pVerts[0]->pos;
        const mVec3& b = e->pVerts[1]->pos;
        if ((a == p && b == q) || (a == q && b == p))
            return e;
    }
    return nullptr;
}

std::vector<eNavMesh::eTri*> NavAllTriangles(const eNavMesh::eContainer& container)
{
    std::vector<eNavMesh::eTri*> out;
    for (const auto& entry : container.trisById)
        for (eNavMesh::eTri* t : entry.value)
            out.push_back(t);
    return out;
}

std::set<eNavMesh::eTri*> NavBruteForceBoxQuery(const eNavMesh::eContainer& container, const mBox& box)
{
    std::set<eNavMesh::eTri*> out;
    for (eNavMesh::eTri* t : NavAllTriangles(container))
    {
        mBox b;
        t->GetBox(&b);
        // Only the triangle's box is tested, so a triangle counts even when its box alone reaches
        // the query box.
        if (box.Contains(b) != 0)
            out.insert(t);
    }
    return out;
}

namespace
{
struct NavCollectingFinder
{
    std::set<eNavMesh::eTri*>* found;
    bool OnFound(eNavMesh::eTri* t)
    {
        // The set absorbs repeats: a triangle handed over twice doesn't show in the result.
        found->insert(t);
        return false;
    }
};
} // namespace

std::set<eNavMesh::eTri*> NavBoxWalk(eNavMesh::eContainer& container, const mBox& box)
{
    std::set<eNavMesh::eTri*> out;
    NavCollectingFinder finder{&out};
    container.Iterate(eNavMesh::eAABBBoxCuller(box), finder);
    return out;
}

testing::AssertionResult NavCheckContainer(const eNavMesh::eContainer& c)
{
    const std::string faults = NavContainerFaults(c);
    if (!faults.empty())
        return testing::AssertionFailure() << faults;
    return testing::AssertionSuccess();
}

testing::AssertionResult NavCheckDelaunay(const eNavMesh::eContainer& c)
{
    const std::string faults = NavDelaunayFaults(c);
    if (!faults.empty())
        return testing::AssertionFailure() << faults;
    return testing::AssertionSuccess();
}
