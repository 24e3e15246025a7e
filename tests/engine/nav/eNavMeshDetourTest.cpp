// Paths on a large grid with obstacle outlines against Detour's on the same
// triangles, for a point agent without padding: both agree on which goals
// can be reached (where our search runs out of nodes first it heads on
// toward the goal instead, and the pair is not compared); ours is never notably longer (1% on the open floor, where
// it is the straight line, 5% past obstacles, where the two searches choose
// their corridors differently). Where it is notably shorter it must still be
// a way an agent can walk: Detour's search scores the edges' middles, which
// on a triangle grid leads a diagonal run through a staircase of triangles,
// while ours, pulled taut through its corridor, turns only at the
// corridor's corners and never cuts into an obstacle.
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/nav/eNavMeshPathFind.h"
#include "engine/world/ePath.h"
#include "tests/support/NavMeshDetour.h"
#include "tests/support/NavMeshFixture.h"
#include "tests/support/NavPathFloors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace eNavMeshDetourTestNs
{
class NavDetourCompareTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_saved = eConfigBase::s_pInstance;
        s_config = new eConfigBase;
        s_config->m_nNavMeshMemPoolSize = 24 << 20;
        s_config->m_fNavMeshPadding = 0.0f;
        eConfigBase::s_pInstance = s_config;
        ASSERT_TRUE(eNavMesh::Initialize());
        s_grid = new NavObstacleGrid;
        {
            cLockRef hold(eNavMesh::s_lock, true);
            s_grid->AddTo(*eNavMesh::s_dataWalkable);
        }
        s_detour = new NavDetourMesh(*eNavMesh::s_dataWalkable);
    }
    static void TearDownTestSuite()
    {
        delete s_detour;
        delete s_grid;
        eNavMesh::Uninitialize();
        eConfigBase::s_pInstance = s_saved;
        delete s_config;
    }
    void SetUp() override { eConfigBase::s_pInstance = s_config; }

    // A path pulled taut through its corridor with no clearance turns only
    // at corners of the corridor, which are vertices of the floor's grid,
    // and none of its legs enters an obstacle.
    static testing::AssertionResult WalkableAndTaut(const ePath* path)
    {
        const int count = path->m_points[0].GetSize();
        for (int i = 0; i + 1 < count; ++i)
        {
            const mVec3& a = path->m_points[0][i].frame.position;
            const mVec3& b = path->m_points[0][i + 1].frame.position;
            if (s_grid->Meets(a, b, -1e-3f))
                return testing::AssertionFailure() << "leg " << i << " cuts into an obstacle";
        }
        const auto onGrid = [](float v) {
            return std::fabs(v - s_grid->cell * std::round(v / s_grid->cell)) < 1e-3f;
        };
        for (int i = 1; i + 1 < count; ++i)
        {
            const mVec3& p = path->m_points[0][i].frame.position;
            if (!onGrid(p.x) || !onGrid(p.y))
                return testing::AssertionFailure() << "point " << i << " (" << p.x << ", " << p.y
                                                   << ") is no corner of the corridor";
        }
        return testing::AssertionSuccess();
    }
    void TearDown() override { m_path.Clear(); }

    static eConfigBase* s_saved;
    static eConfigBase* s_config;
    static NavObstacleGrid* s_grid;
    static NavDetourMesh* s_detour;
    eNavMeshPath m_path;
};
eConfigBase* NavDetourCompareTest::s_saved = nullptr;
eConfigBase* NavDetourCompareTest::s_config = nullptr;
NavObstacleGrid* NavDetourCompareTest::s_grid = nullptr;
NavDetourMesh* NavDetourCompareTest::s_detour = nullptr;

TEST_F(NavDetourCompareTest, TheFloorIsTheOneDescribed)
{
    EXPECT_EQ(NavAllTriangles(*eNavMesh::s_dataWalkable).size(), 20000u);
    EXPECT_EQ(s_grid->rects.size(), 50u);
    ASSERT_TRUE(s_detour->IsValid());
    EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));
}

TEST_F(NavDetourCompareTest, ReachabilityAndLengthsAgreeWithDetour)
{
    ASSERT_TRUE(s_detour->IsValid());
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> coord(0.3f, s_grid->GetSize() - 0.3f);
    int reached = 0, unreached = 0, partial = 0, open = 0, within = 0, shorter = 0;
    float worst = 0.0f, best = 2.0f;
    for (int i = 0; i < 200; ++i)
    {
        const mVec3 start(coord(rng), coord(rng), 0.0f);
        const mVec3 goal(coord(rng), coord(rng), 0.0f);
        SCOPED_TRACE(testing::Message() << "pair " << i << ": (" << start.x << ", " << start.y << ") to (" << goal.x
                                        << ", " << goal.y << ")");
        const bool ours = eNavMesh::FindPath(start, goal, 1.0f, 0.0f, &m_path);
        const bool ranOut = eNavMesh::GetLastPathQueryStats().nodes == eNavMesh::kMaxFindNodes - 1;
        const bool theirs = s_detour->FindPath(start, goal);
        if (ranOut)
        {
            // Our search ran out of nodes (a goal inside an outline, the
            // whole floor around it searched): it heads on toward the goal
            // from the node nearest it, which is no answer to compare with
            // Detour's search of the whole mesh.
            ++partial;
            EXPECT_TRUE(ours);
            ASSERT_NE(m_path.Get(), nullptr);
            EXPECT_EQ(m_path.Get()->m_points[0][m_path.Get()->m_points[0].GetSize() - 1].frame.position.x, goal.x);
            continue;
        }
        ASSERT_EQ(ours, theirs);
        if (!ours)
        {
            ++unreached;
            continue;
        }
        ++reached;
        const float length = m_path.Get()->GetLength(0);
        const float reference = s_detour->GetLength();
        const float straight = start.Distance(goal);
        const bool openFloor = !s_grid->Meets(start, goal, 0.01f);
        open += openFloor ? 1 : 0;
        EXPECT_GE(length, straight * 0.9999f);
        if (openFloor)
        {
            // In sight: the straight line, which Detour's corridor (chosen by
            // the edges' middles) does not always hold.
            EXPECT_NEAR(length, straight, 1e-4f * straight);
            EXPECT_LE(length, 1.01f * reference);
        }
        else
            EXPECT_LE(length, 1.05f * reference) << "past obstacles";
        const float tolerance = openFloor ? 0.01f : 0.05f;
        within += std::fabs(length - reference) <= tolerance * reference ? 1 : 0;
        if (length < (1.0f - tolerance) * reference)
        {
            ++shorter;
            EXPECT_TRUE(WalkableAndTaut(m_path.Get()));
        }
        worst = std::max(worst, length / reference);
        best = std::min(best, length / reference);
    }
    RecordProperty("pairs_within_tolerance_of_detour", within);
    RecordProperty("longest_ratio_to_detour_x1000", static_cast<int>(1000.0f * worst));
    RecordProperty("shortest_ratio_to_detour_x1000", static_cast<int>(1000.0f * best));
    RecordProperty("pairs_shorter_than_detour", shorter);
    std::printf("reached %d (open %d), unreached %d, ran out of nodes %d; within tolerance of Detour %d, shorter "
                "%d; ours / Detour %.4f .. %.4f\n",
                reached, open, unreached, partial, within, shorter, best, worst);
    // The pairs cover every kind of case.
    EXPECT_GT(unreached + partial, 0);
    EXPECT_GT(open, 0);
    EXPECT_GT(reached - open, 0);
}
} // namespace eNavMeshDetourTestNs
