// The navigation debug view: the records a frustum walk queues for the
// walkable and collider triangles (fill by container and marks, edges
// outlined by constraint and border), and the helpers of the test points.
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshDraw.h"
#include "engine/nav/eNavMeshTestPoint.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eGeomHelper.h"
#include "math/mFrustum.h"
#include "tests/support/NavMeshFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace eNavMeshDrawTestNs
{
using eTri = eNavMesh::eTri;
using eDrawFinder = eNavMesh::eDrawFinder;

// A frustum that is the box [lo, hi]: every plane faces inward.
mFrustum BoxFrustum(const mVec3& lo, const mVec3& hi)
{
    // Each plane keeps the points p with normal · p at or above its distance, so an upper bound is
    // entered with both signs turned: x <= 60 becomes -x >= -60.
    mFrustum f;
    f.planes[0].Set(mVec3(1, 0, 0), lo.x);
    f.planes[1].Set(mVec3(-1, 0, 0), -hi.x);
    f.planes[2].Set(mVec3(0, 1, 0), lo.y);
    f.planes[3].Set(mVec3(0, -1, 0), -hi.y);
    f.planes[4].Set(mVec3(0, 0, 1), lo.z);
    f.planes[5].Set(mVec3(0, 0, -1), -hi.z);
    return f;
}

// The shared mesh, an empty helper queue and an empty test-point record
// (the run's records are put back afterwards).
class NavDrawTest : public NavSharedMeshTest
{
protected:
    NavDrawTest() : NavSharedMeshTest(4 << 20) {}
    void SetUp() override
    {
        NavSharedMeshTest::SetUp();
        // The whole array is saved, not just the first s_nTestPoints entries, because the tests
        // write into it again from slot 0.
        std::copy(eNavMesh::s_testPoints, eNavMesh::s_testPoints + eNavMesh::kMaxTestPoints, m_points);
        m_nPoints = eNavMesh::s_nTestPoints;
        // Setting the count to zero is enough to empty the record; the old entries stay in the
        // array beyond it.
        eNavMesh::s_nTestPoints = 0;
        // The helper queue is static, so anything an earlier test left in it would upset the
        // counts checked here.
        eGeomHelper::ClearQueued();
    }
    void TearDown() override
    {
        eGeomHelper::ClearQueued();
        std::copy(m_points, m_points + eNavMesh::kMaxTestPoints, eNavMesh::s_testPoints);
        eNavMesh::s_nTestPoints = m_nPoints;
        NavSharedMeshTest::TearDown();
    }

    // Lists the helpers in the order they were queued. The pointers are borrowed from the queue,
    // so read them before the next ClearQueued.
    static std::vector<eGeomHelper*> Queued()
    {
        std::vector<eGeomHelper*> out;
        for (int i = 0; i < eGeomHelper::s_geomHelperBuffer.GetSize(); ++i)
            out.push_back(*eGeomHelper::s_geomHelperBuffer[i]);
        return out;
    }
    void Draw(const mFrustum& frustum) { eNavMesh::DrawDebugView(m_dc, m_camera, frustum); }

    eNavMesh::eTestPoint m_points[eNavMesh::kMaxTestPoints];
    int m_nPoints = 0;
    eDrawContext m_dc;
    eCamera m_camera;
};

const mFrustum kEverything = BoxFrustum(mVec3(-100.0f), mVec3(100.0f));

TEST_F(NavDrawTest, ALoneWalkableTriangleIsOneGreenRecordOutlinedInRed)
{
    eTri* tri = eNavMesh::s_dataWalkable->AddTri(mVec3(0, 0, 0), mVec3(2, 0, 0), mVec3(0, 2, 0), 1, 0.0f, true);
    ASSERT_TRUE(tri);
    Draw(kEverything);
    const auto queued = Queued();
    // The size is asserted before queued[0] is read, so a draw that queues nothing ends the test
    // instead of indexing an empty vector.
    ASSERT_EQ(queued.size(), 1u) << "one helper for the walkable triangles, none for the empty collider container";
    const auto* list = dynamic_cast<const eTriangleListHelper*>(queued[0]);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->m_triangles.GetSize(), 1);
    const eTriangleListHelper::eTriangle& r = *list->m_triangles[0];
    // Colours are written alpha, red, green, blue from the high byte down: 0xFF008000 is an opaque
    // half-bright green, 0xFFFF0000 an opaque red.
    EXPECT_EQ(r.color, 0xFF008000u);
    // A lone triangle has no neighbour on any side, so all three edges count as border and take
    // the red colour with the value 3.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(r.corners[i], tri->GetStartVert(i)->pos) << "corners in winding order";
        EXPECT_EQ(r.colors[i], 0xFFFF0000u);
        EXPECT_EQ(r.values[i], 3.0f);
    }
    // Records pile up from one draw to the next, so without this the first draw's helper would
    // still be there for the empty check below.
    eGeomHelper::ClearQueued();
    // The triangle spans 0 to 2 on x and y, so it fails the plane x >= 50 with all its corners.
    Draw(BoxFrustum(mVec3(50.0f), mVec3(60.0f)));
    EXPECT_TRUE(Queued().empty()) << "nothing in view queues nothing";
}

// Fill and edge colours by container, marks and the edge's neighbours.
TEST_F(NavDrawTest, FillAndEdgeColoursFollowContainerMarksAndConstraints)
{
    // Two squares by two, each split into two triangles, give eight triangles that have both inner
    // and border edges.
    NavGridFloor floor;
    floor.n = floor.m = 2;
    const auto tris = floor.AddTo(*eNavMesh::s_dataWalkable);
    eTri* collider = eNavMesh::s_dataCollider->AddTri(mVec3(0, 0, 5), mVec3(1, 0, 5), mVec3(0, 1, 5), 1, 0.0f, false);
    ASSERT_TRUE(collider);
    eNavMesh::AddTestTri(tris[0]);
    // The mark is or-ed in to keep the other flags; the cast is there because | works on int while
    // flags takes a uint8_t.
    tris[1]->flags = static_cast<uint8_t>(tris[1]->flags | eTri::kClosedMark);
    // The first square's diagonal, inner and shared, becomes constrained.
    eNavMesh::eEdge* diagonal = NavEdgeBetween(*eNavMesh::s_dataWalkable, mVec3(0, 0, 0), mVec3(1, 1, 0));
    ASSERT_TRUE(diagonal);
    // Two triangles share the diagonal, so without the constraint it would count as inner and be
    // drawn white.
    diagonal->SetConstrained(true);

    // The finders are called directly and write to local helpers. Record k then belongs to
    // tris[k], which the checks by index below need; a frustum walk might hand the triangles over
    // in another order.
    eTriangleListHelper walkable(mOCS::Identity(), 0, 0), colliders(mOCS::Identity(), 0, 0);
    eDrawFinder walkFinder(m_camera, *eNavMesh::s_dataWalkable, walkable);
    eDrawFinder colliderFinder(m_camera, *eNavMesh::s_dataCollider, colliders);
    for (eTri* t : tris)
        EXPECT_FALSE(walkFinder.OnFound(t));
    EXPECT_FALSE(colliderFinder.OnFound(collider));

    EXPECT_EQ(walkable.m_triangles[0]->color, 0xFFFF0000u) << "test mark";
    EXPECT_EQ(walkable.m_triangles[1]->color, 0xFF0000FFu) << "closed mark";
    EXPECT_EQ(walkable.m_triangles[2]->color, 0xFF008000u);
    // This collider carries no mark: red is the plain fill of its container, the same colour that
    // a test mark gives a walkable triangle.
    EXPECT_EQ(colliders.m_triangles[0]->color, 0xFFFF0000u);
    // The expected colour comes from the edge's own state, so this loop checks that drawing and
    // mesh agree, but not that the mesh classes the edges rightly.
    for (int k = 0; k < static_cast<int>(tris.size()); ++k)
        for (int i = 0; i < 3; ++i)
        {
            const eNavMesh::eEdge* e = tris[k]->pEdges[i];
            const bool inner = !e->IsConstrained() && !e->IsExternal();
            const eTriangleListHelper::eTriangle& r = *walkable.m_triangles[k];
            EXPECT_EQ(r.colors[i], inner ? 0xFFFFFFFFu : 0xFFFF0000u);
            EXPECT_EQ(r.values[i], inner ? 2.0f : 3.0f);
        }
    // The first triangle: a border side and its constrained diagonal red,
    // the side shared with the next square white.
    const eTriangleListHelper::eTriangle& first = *walkable.m_triangles[0];
    // Named edges are checked against fixed colours here, independent of the loop's rule. Colours
    // are indexed by edge slot, and GetEdgeIndex gives -1 for an edge the triangle lacks, so both
    // edges must belong to tris[0].
    EXPECT_EQ(first.colors[tris[0]->GetEdgeIndex(diagonal)], 0xFFFF0000u);
    const eNavMesh::eEdge* inner = NavEdgeBetween(*eNavMesh::s_dataWalkable, mVec3(1, 0, 0), mVec3(1, 1, 0));
    ASSERT_TRUE(inner);
    EXPECT_EQ(first.colors[tris[0]->GetEdgeIndex(inner)], 0xFFFFFFFFu);
    EXPECT_EQ(first.values[tris[0]->GetEdgeIndex(inner)], 2.0f);
}

// The array grows only when it is full: the needed count is rounded up to a multiple of four, r,
// and the capacity becomes r + r / 2. Records five and six still fit in the first six slots; the
// seventh rounds up to 8 and gets 8 + 4 = 12.
TEST_F(NavDrawTest, RecordsGrowByHalfOfTheNextMultipleOfFour)
{
    NavGridFloor floor;
    floor.n = 5;
    floor.m = 1;
    const auto tris = floor.AddTo(*eNavMesh::s_dataWalkable);
    eTriangleListHelper helper(mOCS::Identity(), 0, 0);
    eDrawFinder finder(m_camera, *eNavMesh::s_dataWalkable, helper);
    // r = 4 for the first record (6 slots), 8 for the seventh (12 slots).
    const int expected[] = {6, 6, 6, 6, 6, 6, 12, 12, 12, 12};
    for (int k = 0; k < 10; ++k)
    {
        finder.OnFound(tris[k]);
        EXPECT_EQ(helper.m_triangles.GetCapacity(), expected[k]) << "after record " << k + 1;
    }
}

TEST_F(NavDrawTest, TestPointsBecomeBoxesAndRaisedRays)
{
    // Twenty points go in but only sixteen boxes come out. In a ring the twentieth point, x = 19,
    // would have replaced the fourth (19 - 16 = 3); the box around x = 3 checked below shows that
    // the early points stay.
    for (int i = 0; i < 20; ++i)
        eNavMesh::AddTestPoint(eNavMesh::eTestPoint(mVec3(static_cast<float>(i), 0, 0), eColor(0xFF00FF00u)));
    eNavMesh::DrawTestPoints(m_dc, m_camera);
    EXPECT_EQ(eGeomHelper::GetNumQueued(), 16);
    const auto* box = dynamic_cast<const eBoxHelper*>(Queued()[3]);
    ASSERT_TRUE(box);
    // The box reaches 0.005 from the point on each axis: 3 - 0.005 = 2.995 and 3 + 0.005 = 3.005.
    EXPECT_TRUE(box->m_box.min.ApproxEqual(mVec3(2.995f, -0.005f, -0.005f), 1e-6f));
    EXPECT_TRUE(box->m_box.max.ApproxEqual(mVec3(3.005f, 0.005f, 0.005f), 1e-6f));
    EXPECT_EQ(box->m_nColor, 0xFF00FF00u);

    eGeomHelper::ClearQueued();
    // The record is emptied as well as the queue, or the sixteen points would be drawn again ahead
    // of the segments.
    eNavMesh::s_nTestPoints = 0;
    eNavMesh::AddTestPoint(eNavMesh::eTestPoint(eNavMesh::eRawEdge{mVec3(1, 1, 1), mVec3(1, 4, 5)}, eColor(0xFFFF0000u)));
    eNavMesh::AddTestPoint(eNavMesh::eTestPoint(eNavMesh::eRawEdge{mVec3(2, 2, 2), mVec3(2, 2, 2)}, eColor(0xFFFF0000u)));
    eNavMesh::DrawTestPoints(m_dc, m_camera);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    const auto* ray = dynamic_cast<const eRayHelper*>(queued[0]);
    ASSERT_TRUE(ray);
    // The segment runs by (0, 3, 4), so its length is 5 and its direction (0, 0.6, 0.8). The
    // origin is lifted by 0.005 in z, while length and direction are those of the unlifted
    // segment.
    EXPECT_TRUE(ray->m_origin.ApproxEqual(mVec3(1, 1, 1.005f), 1e-6f));
    EXPECT_TRUE(ray->m_direction.ApproxEqual(mVec3(0, 0.6f, 0.8f), 1e-6f));
    EXPECT_FLOAT_EQ(ray->m_fLength, 5.0f);
    const auto* point = dynamic_cast<const eRayHelper*>(queued[1]);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->m_fLength, 0.0f);
    // Dividing by the zero length would give NaN components, which compare unequal to everything,
    // so this check would catch it.
    EXPECT_EQ(point->m_direction, mVec3::Zero()) << "a zero-length segment keeps a zero direction";
}
} // namespace eNavMeshDrawTestNs
