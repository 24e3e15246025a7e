// Paths on grids of 512 to 20,000 triangles with obstacle outlines against
// Detour's on the same triangles, for a point agent without padding: both
// agree on which goals can be reached (where our search runs out of nodes
// first it heads on toward the goal instead, and the pair is not
// compared), and every path of ours is a way an agent can walk, pulled
// taut through its corridor: it turns only at the corridor's corners and
// never cuts into an obstacle. That holds where ours is notably shorter
// too: Detour's search scores the edges' middles, which on a triangle grid
// leads a diagonal run through a staircase of triangles.
// The lengths are not bounded from above. Our search keeps the first
// corridor that reaches the goal's triangle and enters each triangle once,
// by the first way that reaches it, so past an obstacle (or where its
// corridor winds beside a straighter one) its path can be longer than
// Detour's by any share; the lengths are recorded, not checked.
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
#include <memory>
#include <ostream>
#include <random>
#include <string>

namespace eNavMeshDetourTestNs
{
// A grid of n x n squares of 5 units (2n^2 triangles) with its obstacles
// and the seeded pairs of points asked for.
struct DetourFloor
{
    const char* name;
    int n;
    int obstacles;
    int pairs;
};

void PrintTo(const DetourFloor& floor, std::ostream* out)
{
    *out << floor.name;
}

class NavDetourCompareTest : public testing::TestWithParam<DetourFloor>
{
protected:
    void SetUp() override
    {
        m_saved = eConfigBase::s_pInstance;
        m_config.m_nNavMeshMemPoolSize = 24 << 20;
        m_config.m_fNavMeshPadding = 0.0f;
        eConfigBase::s_pInstance = &m_config;
        ASSERT_TRUE(eNavMesh::Initialize());
        m_grid.n = GetParam().n;
        m_grid.obstacles = GetParam().obstacles;
        {
            cLockRef hold(eNavMesh::s_lock, true);
            m_grid.AddTo(*eNavMesh::s_dataWalkable);
        }
        m_detour = std::make_unique<NavDetourMesh>(*eNavMesh::s_dataWalkable);
    }
    void TearDown() override
    {
        m_path.Clear();
        m_detour.reset();
        eNavMesh::Uninitialize();
        eConfigBase::s_pInstance = m_saved;
    }

    // A path pulled taut through its corridor with no clearance turns only
    // at corners of the corridor, which are vertices of the floor's grid,
    // and none of its legs enters an obstacle (unless it runs on the floor
    // inside one, an island of its own).
    testing::AssertionResult WalkableAndTaut(const ePath* path) const
    {
        const int count = path->m_points[0].GetSize();
        const mVec3& first = path->m_points[0][0].frame.position;
        const bool island = m_grid.IsInside(first.x, first.y);
        for (int i = 0; i + 1 < count && !island; ++i)
        {
            const mVec3& a = path->m_points[0][i].frame.position;
            const mVec3& b = path->m_points[0][i + 1].frame.position;
            if (m_grid.Meets(a, b, -1e-3f))
                return testing::AssertionFailure() << "leg " << i << " cuts into an obstacle";
        }
        const auto onGrid = [this](float v) {
            return std::fabs(v - m_grid.cell * std::round(v / m_grid.cell)) < 1e-3f;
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

    eConfigBase m_config;
    eConfigBase* m_saved = nullptr;
    NavObstacleGrid m_grid;
    std::unique_ptr<NavDetourMesh> m_detour;
    eNavMeshPath m_path;
};

TEST_P(NavDetourCompareTest, TheFloorIsTheOneDescribed)
{
    const DetourFloor& floor = GetParam();
    EXPECT_EQ(NavAllTriangles(*eNavMesh::s_dataWalkable).size(), static_cast<size_t>(2 * floor.n * floor.n));
    EXPECT_EQ(m_grid.rects.size(), static_cast<size_t>(floor.obstacles));
    ASSERT_TRUE(m_detour->IsValid());
    EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));
}

TEST_P(NavDetourCompareTest, ReachabilityAgreesAndEveryPathIsWalkable)
{
    ASSERT_TRUE(m_detour->IsValid());
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> coord(0.3f, m_grid.GetSize() - 0.3f);
    int reached = 0, unreached = 0, partial = 0, open = 0, within = 0, shorter = 0, longer = 0;
    float worst = 0.0f, best = 2.0f, shorterWorst = 0.0f;
    for (int i = 0; i < GetParam().pairs; ++i)
    {
        const mVec3 start(coord(rng), coord(rng), 0.0f);
        const mVec3 goal(coord(rng), coord(rng), 0.0f);
        SCOPED_TRACE(testing::Message() << "pair " << i << ": (" << start.x << ", " << start.y << ") to (" << goal.x
                                        << ", " << goal.y << ")");
        const bool ours = eNavMesh::FindPath(start, goal, 1.0f, 0.0f, &m_path);
        const bool ranOut = eNavMesh::GetLastPathQueryStats().nodes == eNavMesh::kMaxFindNodes - 1;
        const bool theirs = m_detour->FindPath(start, goal);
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
        const float reference = m_detour->GetLength();
        const float straight = start.Distance(goal);
        const bool openFloor = !m_grid.Meets(start, goal, 0.01f);
        open += openFloor ? 1 : 0;
        EXPECT_GE(length, straight * 0.9999f);
        EXPECT_TRUE(WalkableAndTaut(m_path.Get()));
        const float tolerance = openFloor ? 0.01f : 0.05f;
        within += std::fabs(length - reference) <= tolerance * reference ? 1 : 0;
        longer += length > (1.0f + tolerance) * reference ? 1 : 0;
        if (length < (1.0f - tolerance) * reference)
        {
            ++shorter;
            shorterWorst = std::max(shorterWorst, length / reference);
        }
        worst = std::max(worst, length / reference);
        best = std::min(best, length / reference);
    }
    RecordProperty("pairs_within_tolerance_of_detour", within);
    RecordProperty("longest_ratio_to_detour_x1000", static_cast<int>(1000.0f * worst));
    RecordProperty("shortest_ratio_to_detour_x1000", static_cast<int>(1000.0f * best));
    RecordProperty("pairs_shorter_than_detour", shorter);
    RecordProperty("pairs_longer_than_detour", longer);
    std::printf("%s: pairs %d, reached %d (open %d), unreached %d, ran out of nodes %d; within tolerance of Detour "
                "%d, shorter %d (%.4f .. %.4f), longer %d; ours / Detour %.4f .. %.4f\n",
                GetParam().name, GetParam().pairs, reached, open, unreached, partial, within, shorter,
                shorter ? best : 1.0f, shorter ? shorterWorst : 1.0f, longer, best, worst);
    // The pairs cover every kind of case.
    EXPECT_GT(unreached + partial, 0);
    EXPECT_GT(open, 0);
    EXPECT_GT(reached - open, 0);
}

std::string DetourFloorName(const testing::TestParamInfo<DetourFloor>& info)
{
    return "Grid" + std::to_string(info.param.n);
}

// From 512 triangles to the 20,000 of a large region; the obstacles keep
// about one to every 200 squares. The small floors ask more pairs.
INSTANTIATE_TEST_SUITE_P(Sizes, NavDetourCompareTest,
                         testing::Values(DetourFloor{"512 triangles", 16, 2, 1000},
                                         DetourFloor{"2048 triangles", 32, 5, 1000},
                                         DetourFloor{"5000 triangles", 50, 12, 200},
                                         DetourFloor{"20000 triangles", 100, 50, 200}),
                         DetourFloorName);
} // namespace eNavMeshDetourTestNs
