// Path queries on the shared walkable mesh: points dropped onto it, the
// width test for the agent, the first corridor into the goal's triangle,
// the funnel around the corridor's corners, an unreachable goal's path
// toward the node nearest it, a point off the mesh leaving the caller's
// navigation path as it was, and no mark left on the mesh.
#include "core/cObject.h"
#include "core/cRandom.h"
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshFunnel.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/nav/eNavMeshPathFind.h"
#include "engine/world/ePath.h"
#include "tests/support/NavMeshFixture.h"
#include "tests/support/NavPathFloors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace eNavMeshFindPathTestNs
{
using eTri = eNavMesh::eTri;

// The shared mesh with a floor added to its walkable container, under the
// configured padding.
class NavFindPathTest : public NavSharedMeshTest
{
protected:
    void TearDown() override
    {
        m_before.Clear();
        NavSharedMeshTest::TearDown();
    }

    std::vector<eTri*> Add(const NavHandFloor& floor)
    {
        cLockRef hold(eNavMesh::s_lock, true);
        return floor.AddTo(*eNavMesh::s_dataWalkable);
    }

    bool Find(const mVec3& start, const mVec3& goal, float radius, float height = 1.0f)
    {
        return eNavMesh::FindPath(start, goal, height, radius, &m_path);
    }

    std::vector<mVec3> Points() const
    {
        std::vector<mVec3> out;
        if (const ePath* path = m_path.Get())
            for (int i = 0; i < path->m_points[0].GetSize(); ++i)
                out.push_back(path->m_points[0][i].frame.position);
        return out;
    }

    // No triangle keeps a search or width mark.
    static testing::AssertionResult NoMarks()
    {
        for (const eTri* t : NavAllTriangles(*eNavMesh::s_dataWalkable))
            if (t->flags & (eTri::kClosedMark | eTri::kWidthMark))
                return testing::AssertionFailure() << "a triangle keeps the marks " << int(t->flags & 0x18);
        return testing::AssertionSuccess();
    }

    // A path already held, to see that a failed query leaves it alone.
    void HoldAPath()
    {
        ASSERT_TRUE(m_path.Create(cGUID(7, 8), 3));
        m_held = m_path.Get();
    }
    testing::AssertionResult StillHeld() const
    {
        if (m_path.Get() != m_held || !m_held || m_held->m_points[0].GetSize() != 3)
            return testing::AssertionFailure() << "the navigation path changed";
        return testing::AssertionSuccess();
    }

    eNavMeshPath m_before;
    ePath* m_held = nullptr;
};

float PolylineLength(const std::vector<mVec3>& points)
{
    float length = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
        length += points[i - 1].Distance(points[i]);
    return length;
}

// The shortest way from s to g in the plane around a disc of radius r at c
// that stands in the way between them: the two tangents and the arc between
// their touching points, on the disc's side away from the angle s c g.
float AroundDisc(const mVec3& s, const mVec3& g, const mVec3& c, float r)
{
    const double ds = s.Distance(c), dg = g.Distance(c);
    const double ts = std::sqrt(ds * ds - r * r), tg = std::sqrt(dg * dg - r * r);
    const double toS = std::atan2(s.y - c.y, s.x - c.x), toG = std::atan2(g.y - c.y, g.x - c.x);
    double between = std::fabs(toS - toG);
    if (between > M_PI)
        between = 2.0 * M_PI - between;
    const double arc = 2.0 * M_PI - between - std::acos(r / ds) - std::acos(r / dg);
    return static_cast<float>(ts + tg + r * arc);
}

TEST_F(NavFindPathTest, TheCorridorTurnsAroundTheSpurTipAtTheClearance)
{
    Add(NavSpurCorridor::Floor());
    const mVec3 start(2.0f, 1.0f, 0.05f), goal(8.0f, 1.0f, 0.08f);
    const mVec3 onStart(2.0f, 1.0f, 0.0f), onGoal(8.0f, 1.0f, 0.0f);
    ASSERT_TRUE(Find(start, goal, 0.3f));
    const std::vector<mVec3> points = Points();
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(points.front(), onStart);
    EXPECT_EQ(points.back(), onGoal);
    // Start, two tangent points 0.4 (radius and padding) from the tip, goal.
    const mVec3 tip = NavSpurCorridor::Tip();
    int atTip = 0;
    for (const mVec3& p : points)
        if (std::fabs(p.Distance(tip) - 0.4f) < 1e-4f)
            ++atTip;
    EXPECT_EQ(atTip, 2);
    EXPECT_EQ(points.size(), 4u);
    for (const mVec3& p : points)
        EXPECT_EQ(p.z, 0.0f);
    const float shortest = AroundDisc(onStart, onGoal, tip, 0.4f);
    EXPECT_NEAR(m_path.Get()->GetLength(0), shortest, 0.01f * shortest);
    EXPECT_NEAR(PolylineLength(points), m_path.Get()->GetLength(0), 1e-4f);
    EXPECT_GT(eNavMesh::GetLastPathQueryStats().widthQueries, 0);
    EXPECT_TRUE(NoMarks());
}

// The gap over the spur is 1.5: 2 x (radius + padding) equal to it passes,
// anything wider does not, and a refused query answers false with the path
// toward the node nearest the goal in place of the held one (from the
// start to the goal) and no mark. The padding is the configuration's.
TEST_F(NavFindPathTest, TheGapPassesAgentsUpToItsWidth)
{
    Add(NavSpurCorridor::Floor());
    struct
    {
        float radius, padding;
        bool found;
    } const cases[] = {
        {0.3f, 0.1f, true}, {0.65f, 0.1f, true}, {0.75f, 0.0f, true}, {0.66f, 0.1f, false}, {0.7f, 0.1f, false},
        {0.65f, 0.2f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << ", padding " << c.padding);
        m_config.m_fNavMeshPadding = c.padding;
        HoldAPath();
        EXPECT_EQ(Find(mVec3(2.0f, 1.0f, 0.0f), mVec3(8.0f, 1.0f, 0.0f), c.radius), c.found);
        const std::vector<mVec3> points = Points();
        ASSERT_GE(points.size(), 2u);
        EXPECT_EQ(points.front(), mVec3(2.0f, 1.0f, 0.0f));
        EXPECT_EQ(points.back(), mVec3(8.0f, 1.0f, 0.0f));
        EXPECT_TRUE(NoMarks());
    }
}

TEST_F(NavFindPathTest, OneTriangleGivesTheStraightPathForAnyRadius)
{
    Add(NavWalledSquare());
    for (float radius : {0.0f, 0.5f, 100.0f})
    {
        SCOPED_TRACE(radius);
        ASSERT_TRUE(Find(mVec3(1.5f, 0.2f, 0.0f), mVec3(1.8f, 1.0f, 0.0f), radius));
        const std::vector<mVec3> points = Points();
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0], mVec3(1.5f, 0.2f, 0.0f));
        EXPECT_EQ(points[1], mVec3(1.8f, 1.0f, 0.0f));
        EXPECT_FLOAT_EQ(m_path.Get()->GetLength(0), points[0].Distance(points[1]));
    }
}

// Only triangles the path enters and leaves are measured: a goal next to
// the start is reached by an agent far wider than either triangle.
TEST_F(NavFindPathTest, NeighbouringStartAndGoalTrianglesAreNotMeasured)
{
    Add(NavWalledSquare());
    ASSERT_TRUE(Find(mVec3(1.5f, 0.2f, 0.0f), mVec3(0.2f, 1.5f, 0.0f), 50.0f));
    EXPECT_EQ(eNavMesh::GetLastPathQueryStats().widthQueries, 0);
    const std::vector<mVec3> points = Points();
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front(), mVec3(1.5f, 0.2f, 0.0f));
    EXPECT_EQ(points.back(), mVec3(0.2f, 1.5f, 0.0f));
    EXPECT_TRUE(NoMarks());
}

// Probes search from 0.1 above a point down to height below it and see only
// the faces that look up.
TEST_F(NavFindPathTest, PointsTheProbesDoNotPlaceOnTheFloorFail)
{
    NavHandFloor below = NavWalledSquare();
    // A second floor under the first, wound the other way: seen from above
    // it shows its back.
    NavHandFloor back;
    back.Add(mVec3(10.0f, 0.0f, 0.0f), mVec3(10.0f, 2.0f, 0.0f), mVec3(12.0f, 0.0f, 0.0f));
    Add(below);
    Add(back);
    const mVec3 on(1.5f, 0.2f, 0.0f);
    struct
    {
        const char* name;
        mVec3 start, goal;
        float height;
        bool found;
    } const cases[] = {
        {"both on the floor", on, mVec3(0.5f, 1.5f, 0.0f), 1.0f, true},
        {"start beside the floor", mVec3(-1.0f, 0.5f, 0.0f), on, 1.0f, false},
        {"goal beside the floor", on, mVec3(1.0f, 3.0f, 0.0f), 1.0f, false},
        {"start higher than the probe reaches", mVec3(1.5f, 0.2f, 1.5f), on, 1.0f, false},
        {"start just within the probe", mVec3(1.5f, 0.2f, 0.99f), on, 1.0f, true},
        {"start just below the floor", mVec3(1.5f, 0.2f, -0.09f), on, 1.0f, true},
        {"start too far below the floor", mVec3(1.5f, 0.2f, -0.11f), on, 1.0f, false},
        {"goal on a back face", on, mVec3(10.5f, 0.5f, 0.0f), 1.0f, false},
        // A height of -0.1 or less leaves the probe no length: it searches
        // nothing (not a probe without end).
        {"start on the floor, height -0.1", on, on, -0.1f, false},
        {"start on the floor, height -0.2", on, on, -0.2f, false},
        {"start high above the floor, height -5", mVec3(1.5f, 0.2f, 100.0f), on, -5.0f, false},
        {"height not a number", on, on, std::nanf(""), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HoldAPath();
        EXPECT_EQ(Find(c.start, c.goal, 0.1f, c.height), c.found);
        if (!c.found)
        {
            EXPECT_TRUE(StillHeld());
        }
        EXPECT_TRUE(NoMarks());
    }
}

// Two floors within the probe's reach, one 0.5 over the other: a point
// stands on the upper one, the first floor the probe meets going down,
// whichever the mesh's walk hands over first.
TEST_F(NavFindPathTest, APointStandsOnTheNearestFloorUnderIt)
{
    for (bool upperFirst : {true, false})
    {
        SCOPED_TRACE(upperFirst ? "upper floor added first" : "lower floor added first");
        NavHandFloor lower, upper;
        lower.Add(mVec3(0.0f, 0.0f, 0.0f), mVec3(4.0f, 0.0f, 0.0f), mVec3(0.0f, 4.0f, 0.0f));
        upper.Add(mVec3(0.0f, 0.0f, 0.5f), mVec3(4.0f, 0.0f, 0.5f), mVec3(0.0f, 4.0f, 0.5f));
        upper.id = 2;
        Add(upperFirst ? upper : lower);
        Add(upperFirst ? lower : upper);
        ASSERT_TRUE(Find(mVec3(1.0f, 1.0f, 0.55f), mVec3(2.0f, 1.0f, 0.55f), 0.1f, 1.0f));
        EXPECT_EQ(Points(), (std::vector<mVec3>{mVec3(1.0f, 1.0f, 0.5f), mVec3(2.0f, 1.0f, 0.5f)}));
        // From under the upper floor the lower one is the nearest.
        ASSERT_TRUE(Find(mVec3(1.0f, 1.0f, 0.05f), mVec3(2.0f, 1.0f, 0.05f), 0.1f, 1.0f));
        EXPECT_EQ(Points(), (std::vector<mVec3>{mVec3(1.0f, 1.0f, 0.0f), mVec3(2.0f, 1.0f, 0.0f)}));
        EXPECT_TRUE(NoMarks());
        cLockRef hold(eNavMesh::s_lock, true);
        eNavMesh::s_dataWalkable->RemoveAll();
    }
}

// Walls are never crossed: a goal behind a wall is unreachable however wide
// the triangle beyond is. The query answers false and leaves in the
// navigation path (for the caller to discard) the corridor toward the
// expanded node whose point came nearest the goal, then straight on to the
// goal; no mark stays.
//
// Behind the walled square no node but the start's makes another, so the
// nearest is the start's and the path is the straight line to the goal.
//
// The strip: squares of 2 along x from the origin, a0 a1, b0 b1, c0 c1,
// each square's first triangle (x0, y0) (x1, y0) (x1, y1), its second
// (x0, y0) (x1, y1) (x0, y1); a room [4, 6] x [2, 4] over the last square,
// walled off along y = 2. Start s (1.5, 0.5) in a0, goal g (4.5, 3.5) in
// the room. A node's cost is the length of the legs through the node
// points from s, its estimate that plus the straight distance on to g.
// After each node made, the node taken becomes the nearest when its point
// is strictly nearer g than the nearest's.
//   node 0: a0, s, cost 0, estimate |s g| = 4.2426. Open: 0.
//   Take 0. To b1 across x = 2 at (2, 1): node 1, cost 0.7071, estimate
//     0.7071 + 3.5355 = 4.2426. To a1: the leg runs along the diagonal
//     (parallel lines), so the diagonal's end nearer g, (2, 2): node 2,
//     cost 1.5811, estimate 1.5811 + 2.9155 = 4.4966. Open: 1, 2.
//   Take 1. To b0: parallel to b's diagonal again, so (4, 2): node 3,
//     cost 0.7071 + 2.2361 = 2.9432, estimate 2.9432 + 1.5811 = 4.5243;
//     node 1 is now the nearest (squared distances 12.5 against 18).
//     Open: 2, 3.
//   Take 2: its neighbours are closed or walls.
//   Take 3. To c1 across x = 4 at (4, 2): node 4, cost 2.9432, estimate
//     4.5243; node 3 is the nearest (2.5 against 12.5).
//   Take 4. To c0: the lines meet behind (4, 2), so the diagonal's end
//     nearer g, (6, 2): node 5, cost 4.9432, estimate 7.0645; node 4 is no
//     nearer than node 3 (2.5 against 2.5). The room's edge is the wall.
//   Take 5: nothing new. Open: empty.
// The nearest is node 3: the corridor a0, b1, b0 enters b1 by x = 2 and b0
// by (2, 0) (4, 2), with (4, 2) on its left; seen from s the goal lies left
// of (4, 2), so the path is s, (4, 2), g.
TEST_F(NavFindPathTest, AnUnreachableGoalLeavesThePathTowardTheNearestNode)
{
    struct Floor
    {
        const char* name;
        NavHandFloor floor;
        mVec3 start, goal;
        std::vector<mVec3> points;
        int nearest;
    };
    NavHandFloor square = NavWalledSquare();
    square.AddSquare(2.0f, 0.0f, 6.0f, 2.0f);
    NavHandFloor strip = NavStrip(3, 2.0f);
    strip.AddSquare(4.0f, 2.0f, 6.0f, 4.0f);
    strip.walls.push_back({mVec3(4.0f, 2.0f, 0.0f), mVec3(6.0f, 2.0f, 0.0f)});
    const Floor floors[] = {
        {"behind the walled square", square, mVec3(1.5f, 0.2f, 0.0f), mVec3(5.0f, 1.0f, 0.0f),
         {mVec3(1.5f, 0.2f, 0.0f), mVec3(5.0f, 1.0f, 0.0f)}, 0},
        {"a room walled off the strip", strip, mVec3(1.5f, 0.5f, 0.0f), mVec3(4.5f, 3.5f, 0.0f),
         {mVec3(1.5f, 0.5f, 0.0f), mVec3(4.0f, 2.0f, 0.0f), mVec3(4.5f, 3.5f, 0.0f)}, 3},
    };
    m_config.m_fNavMeshPadding = 0.0f;
    for (const Floor& f : floors)
    {
        SCOPED_TRACE(f.name);
        Add(f.floor);
        HoldAPath();
        EXPECT_FALSE(Find(f.start, f.goal, 0.0f));
        const std::vector<mVec3> points = Points();
        ASSERT_EQ(points.size(), f.points.size());
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(points[i].ApproxEqual(f.points[i], 1e-5f)) << "point " << i;
        EXPECT_EQ(eNavMesh::GetLastPathQueryStats().nearestNode, f.nearest);
        EXPECT_TRUE(NoMarks());
        cLockRef hold(eNavMesh::s_lock, true);
        eNavMesh::s_dataWalkable->RemoveAll();
    }
}

// A strip longer than the node table: the search runs out of nodes, walks
// as far as it knows the way toward the node nearest the goal and heads on
// from there. Along a straight strip that is the straight path itself.
TEST_F(NavFindPathTest, RunningOutOfNodesHeadsOnTowardTheGoal)
{
    const std::vector<eTri*> tris = Add(NavStrip(3000, 1.0f));
    ASSERT_EQ(tris.size(), 6000u);
    m_config.m_fNavMeshPadding = 0.1f;
    HoldAPath();
    const mVec3 start(0.5f, 0.5f, 0.0f), goal(2999.5f, 0.5f, 0.0f);
    ASSERT_TRUE(Find(start, goal, 0.1f));
    EXPECT_EQ(eNavMesh::GetLastPathQueryStats().nodes, eNavMesh::kMaxFindNodes - 1);
    EXPECT_FALSE(StillHeld());
    EXPECT_EQ(Points(), (std::vector<mVec3>{start, goal}));
    EXPECT_TRUE(NoMarks());
    // Off the centre line the same: the node table runs out, the query
    // answers true and the path ends at the goal.
    ASSERT_TRUE(Find(mVec3(0.5f, 0.2f, 0.0f), mVec3(2999.5f, 0.8f, 0.0f), 0.1f));
    EXPECT_EQ(eNavMesh::GetLastPathQueryStats().nodes, eNavMesh::kMaxFindNodes - 1);
    ASSERT_GE(Points().size(), 2u);
    EXPECT_EQ(Points().front(), mVec3(0.5f, 0.2f, 0.0f));
    EXPECT_EQ(Points().back(), mVec3(2999.5f, 0.8f, 0.0f));
    EXPECT_TRUE(NoMarks());
    // Within the node table the same strip is walked end to end, straight.
    ASSERT_TRUE(Find(mVec3(0.5f, 0.5f, 0.0f), mVec3(1500.5f, 0.5f, 0.0f), 0.1f));
    EXPECT_EQ(Points().size(), 2u);
    EXPECT_TRUE(NoMarks());
}

// New path objects are named by two draws of the independent generator,
// the first the high word.
TEST_F(NavFindPathTest, NewPathsTakeTheirGUIDFromTwoIndependentDraws)
{
    Add(NavSpurCorridor::Floor());
    for (bool oneTriangle : {true, false})
    {
        SCOPED_TRACE(oneTriangle);
        cSetIRandSeed(1234, 0);
        const unsigned high = cIRand();
        const unsigned low = cIRand();
        cSetIRandSeed(1234, 0);
        const mVec3 goal = oneTriangle ? mVec3(2.2f, 0.5f, 0.0f) : mVec3(8.0f, 1.0f, 0.0f);
        ASSERT_TRUE(Find(mVec3(2.0f, 0.2f, 0.0f), goal, 0.1f));
        EXPECT_EQ(m_path.Get()->GetGUID(), cGUID(high, low));
    }
}

// The funnel on its own: the clearance when a point is nearer a corner
// than the radius, directions kept in (-pi, pi], tangent points at the
// corner's height and repeated points dropped.
TEST(NavFunnel, DirectionsAndPoints)
{
    using eFunnelDeque = eNavMesh::eFunnelDeque;
    eFunnelDeque::tPool::cSlot nodes[8];
    mVec3 points[8];
    eFunnelDeque funnel(mVec3(0.0f, 0.0f, 0.0f), 1.0f, nodes, 8, points, 8);
    const float pi = 3.14159265f;
    // Nearer than the radius: the offset is atan(r / 1).
    EXPECT_NEAR(funnel.Angle(mVec3(0, 0, 0), eFunnelDeque::kPoint, mVec3(0.5f, 0, 0), eFunnelDeque::kRight),
                std::atan(1.0f), 1e-6f);
    EXPECT_NEAR(funnel.Angle(mVec3(0, 0, 0), eFunnelDeque::kPoint, mVec3(0.5f, 0, 0), eFunnelDeque::kLeft),
                -std::atan(1.0f), 1e-6f);
    // Far away: the tangent's offset asin(r / d).
    EXPECT_NEAR(funnel.Angle(mVec3(0, 0, 0), eFunnelDeque::kPoint, mVec3(0, 2, 0), eFunnelDeque::kRight),
                pi / 2 + std::asin(0.5f), 1e-6f);
    // Same sides: the centre line; straight back along -x is pi, not -pi.
    EXPECT_FLOAT_EQ(funnel.Angle(mVec3(0, 0, 0), eFunnelDeque::kRight, mVec3(-3, 0, 0), eFunnelDeque::kRight), pi);
    // Crossing from a left corner to a right one along -x: pi plus the
    // offset of half the distance, wrapped.
    const float crossing = funnel.Angle(mVec3(0, 0, 0), eFunnelDeque::kLeft, mVec3(-4, 0, 0), eFunnelDeque::kRight);
    EXPECT_NEAR(crossing, -pi + std::asin(0.5f), 1e-5f);
    // From a corner to a plain point: the tangent leaving the corner.
    EXPECT_NEAR(funnel.Angle(mVec3(0, 0, 0), eFunnelDeque::kRight, mVec3(0, 2, 0), eFunnelDeque::kPoint),
                pi / 2 - std::asin(0.5f), 1e-5f);
    EXPECT_NEAR(funnel.Angle(mVec3(0, 0, 0), eFunnelDeque::kLeft, mVec3(0, 2, 0), eFunnelDeque::kPoint),
                pi / 2 + std::asin(0.5f), 1e-5f);

    funnel.AddPoint(mVec3(1, 1, 3), eFunnelDeque::kRight, 0.0f);
    funnel.AddPoint(mVec3(1, 1, 3), eFunnelDeque::kLeft, pi);
    funnel.AddPoint(mVec3(1.000005f, 2.000005f, 3), eFunnelDeque::kPoint, 0.0f);
    funnel.AddPoint(mVec3(5, 5, 5), eFunnelDeque::kLeft, 0.0f);
    ASSERT_EQ(funnel.GetPointCount(), 2);
    EXPECT_NEAR(points[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(points[0].y, 2.0f, 1e-6f);
    EXPECT_EQ(points[0].z, 3.0f);
    EXPECT_NEAR(points[1].x, 5.0f, 1e-6f);
    EXPECT_NEAR(points[1].y, 4.0f, 1e-6f);
    EXPECT_EQ(points[1].z, 5.0f);
}

// A funnel whose pool runs dry refuses the corner and takes nothing more;
// every node goes back to the pool.
TEST(NavFunnel, APoolThatRunsDryIsReported)
{
    using eFunnelDeque = eNavMesh::eFunnelDeque;
    eFunnelDeque::tPool::cSlot nodes[3];
    mVec3 points[16];
    eFunnelDeque funnel(mVec3(0.0f, 0.0f, 0.0f), 0.0f, nodes, 3, points, 16);
    EXPECT_TRUE(funnel.Add(mVec3(1.0f, -1.0f, 0.0f), eFunnelDeque::kRight));
    EXPECT_TRUE(funnel.Add(mVec3(1.0f, 1.0f, 0.0f), eFunnelDeque::kLeft));
    EXPECT_FALSE(funnel.Add(mVec3(2.0f, -1.0f, 0.0f), eFunnelDeque::kRight));
    EXPECT_TRUE(funnel.IsSpent());
    EXPECT_FALSE(funnel.Add(mVec3(3.0f, 0.0f, 0.0f), eFunnelDeque::kPoint));
    EXPECT_EQ(funnel.GetPool().GetLiveCount(), 0);
}

// The search ends when the goal's triangle gets its node, so the path is the
// first corridor that reaches it, though a shorter one was still open.
//
// The floor (z = 0), with P (-3, 0), Q (5, -5), R (8, 8), v (0, 0),
// S0 (3, -9), B0 (-3, -9); edge slot i of a triangle runs from its corner i
// to corner i + 1:
//   S = P S0 Q, B = P B0 S0, A = Q v P, X = v Q R, G = v R P.
// v is a corner of A, X and G only, so A borders both X and G. Start
// s (3, -4) in S, goal g (3, 4) in G, 8 apart; the straight line between
// them runs S, A, X, G (it crosses QP at (3, -3.75), vQ at (3, -3) and vR at
// (3, 3)). A node's cost is the length of the legs through the node points
// from s, its estimate that plus the straight distance on to g.
//   node 0: S, point s, cost 0, estimate 8. Open: 0.
//   Take 0 (S). Slot 0 leads to B: the line s g meets the line P S0 at
//     (3, -9), beyond the leg, so the point is the end nearer g, P (squared
//     distances 52 and 169): node 1, B, cost |s P| = 7.2111, estimate
//     7.2111 + 7.2111 = 14.4222. Slot 1 is a border. Slot 2 leads to A at
//     (3, -3.75): node 2, A, cost 0.25, estimate 0.25 + 7.75 = 8.
//     Open: 2 (8), 1 (14.4222).
//   Take 2 (A). Slot 0 leads to X at (3, -3): node 3, X, cost 1, estimate
//     1 + 7 = 8; X is closed. Slot 1 leads to G: the line meets the line
//     v P at (3, 0), beyond the edge, so the point is v (25 against 52):
//     node 4, G, cost 0.25 + |(3, -3.75)| = 5.0523, estimate 10.0523. G is
//     the goal's triangle: the search ends, node 3 still open.
// The corridor S, A, G enters A by QP (Q on the right) and G by vP (v on
// the right). Seen from s the goal lies right of v, so the path turns at
// v: s, v, g, 5 + 5 = 10 long. The corridor S, A, X, G would have given
// the straight line, 8.
TEST_F(NavFindPathTest, TheFirstCorridorIntoTheGoalsTriangleIsThePath)
{
    const mVec3 p(-3.0f, 0.0f, 0.0f), q(5.0f, -5.0f, 0.0f), r(8.0f, 8.0f, 0.0f), v(0.0f, 0.0f, 0.0f);
    const mVec3 s0(3.0f, -9.0f, 0.0f), b0(-3.0f, -9.0f, 0.0f);
    NavHandFloor floor;
    floor.Add(p, s0, q); // S
    floor.Add(p, b0, s0); // B
    floor.Add(q, v, p); // A
    floor.Add(v, q, r); // X
    floor.Add(v, r, p); // G
    const std::vector<eTri*> tris = Add(floor);
    ASSERT_EQ(std::count(tris.begin(), tris.end(), nullptr), 0);
    m_config.m_fNavMeshPadding = 0.0f;

    const mVec3 start(3.0f, -4.0f, 0.0f), goal(3.0f, 4.0f, 0.0f);
    ASSERT_TRUE(Find(start, goal, 0.0f));
    const std::vector<mVec3> points = Points();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(points[0].ApproxEqual(start, 1e-5f));
    EXPECT_TRUE(points[1].ApproxEqual(v, 1e-5f));
    EXPECT_TRUE(points[2].ApproxEqual(goal, 1e-5f));
    EXPECT_NEAR(m_path.Get()->GetLength(0), 10.0f, 1e-4f);
    EXPECT_EQ(eNavMesh::GetLastPathQueryStats().nodes, 5);
    EXPECT_TRUE(NoMarks());
}

// Corners fed as a corridor feeds them: the path runs straight where it can
// and around the one corner it must pass.
TEST(NavFunnel, OneTurnAroundARightCorner)
{
    using eFunnelDeque = eNavMesh::eFunnelDeque;
    eFunnelDeque::tPool::cSlot nodes[16];
    mVec3 points[32];
    const float r = 0.5f;
    eFunnelDeque funnel(mVec3(0.0f, 0.0f, 0.0f), r, nodes, 16, points, 32);
    // Portals of a corridor that bends right around (4, 0).
    ASSERT_TRUE(funnel.Add(mVec3(2.0f, -1.0f, 0.0f), eFunnelDeque::kRight));
    ASSERT_TRUE(funnel.Add(mVec3(2.0f, 3.0f, 0.0f), eFunnelDeque::kLeft));
    ASSERT_TRUE(funnel.Add(mVec3(4.0f, 0.0f, 1.0f), eFunnelDeque::kRight));
    ASSERT_TRUE(funnel.Add(mVec3(5.0f, 3.0f, 0.0f), eFunnelDeque::kLeft));
    ASSERT_TRUE(funnel.Add(mVec3(8.0f, -4.0f, 0.0f), eFunnelDeque::kPoint));
    ASSERT_EQ(funnel.GetPointCount(), 4);
    EXPECT_EQ(points[0], mVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(points[3], mVec3(8.0f, -4.0f, 0.0f));
    for (int i : {1, 2})
    {
        EXPECT_NEAR(points[i].Distance(mVec3(4.0f, 0.0f, 1.0f)), r, 1e-5f);
        EXPECT_EQ(points[i].z, 1.0f);
    }
    funnel.Release();
    EXPECT_EQ(funnel.GetPool().GetLiveCount(), 0);
}
} // namespace eNavMeshFindPathTestNs
