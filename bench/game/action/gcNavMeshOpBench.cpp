// The drive-status value polled as a script would poll it each frame, and
// the navigation action's path search on a 10,082-triangle grid with 25
// walled obstacles between seeded pairs of points, beside the search called
// directly on the same pairs in the same run (the action adds the point
// lookups and the temporary path, and copies no path).
#include "bench/PeerRatio.h"
#include "bench/engine/NavBenchSupport.h"
#include "engine/nav/eNavMesh.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/world/ePath.h"
#include "game/action/gcDoNavMeshOp.h"
#include "game/ref/gcDesiredEntityHelper.h"
#include "game/ref/gcDesiredPoint.h"
#include "game/value/gcValDriveStatus.h"
#include "game/value/gcValNumber.h"
#include "sdk/dvd/DVD.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/NavPathFloors.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
void BM_DriveStatusEval(benchmark::State& state)
{
    cDynamicMemPool pool{"drive status bench", 16 * 1024, 0};
    auto* value = static_cast<gcValDriveStatus*>(gcValDriveStatus::New(&pool, nullptr));
    DVDHostSetDriveStatus(DVD_STATE_END);
    double sum = 0.0;
    for (auto _ : state)
    {
        sum += value->Evaluate();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["matched"] = sum / static_cast<double>(state.iterations());
    delete value;
}
BENCHMARK(BM_DriveStatusEval);

constexpr int kNavOpBenchPairs = 256;

// The shared mesh with the grid and an entity to search for, made for one
// benchmark and taken down after it; the configuration in place before is
// put back.
struct NavOpBenchScene
{
    NavBenchSharedMesh mesh{24 << 20};
    NavObstacleGrid grid;
    std::vector<std::pair<mVec3, mVec3>> pairs;
    std::unique_ptr<EntityActionScene> scene;
    bool ready = false;

    NavOpBenchScene()
    {
        grid.n = 71;
        grid.obstacles = 25;
        ready = mesh.Ready();
        if (!ready)
            return;
        pairs = AddNavBenchGrid(grid, kNavOpBenchPairs);
        scene = std::make_unique<EntityActionScene>();
        ready = scene->Ok();
    }
};

gcDesiredPoint* PointReference(gcDoNavMeshOp& action, const ePoint* point)
{
    auto* reference = static_cast<gcDesiredPoint*>(gcDesiredPoint::New(cMemPool::GetPoolFromPtr(&action), &action));
    reference->GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
    reference->GetHelper().m_explicit = cHandle(point);
    return reference;
}

// One search through the action (points by reference, radius 0.5 and
// height 1.0 given, the length reported to the frame), and its ratio to the
// direct search of the same pairs.
void BM_NavMeshOp_FindPath(benchmark::State& state)
{
    NavOpBenchScene bench;
    if (!bench.ready)
    {
        state.SkipWithError("the navigation mesh or the scene cannot start");
        return;
    }
    EntityActionScene& scene = *bench.scene;
    EntityActionScene::Entity& entity = scene.Placed(mVec3(1.0f, 1.0f, 0.0f));
    if (!entity.GetPrimaryController())
        entity.SetPrimaryController(0);
    ePoint* from = scene.Point(mOCS::Identity());
    ePoint* to = scene.Point(mOCS::Identity());
    auto* action = static_cast<gcDoNavMeshOp*>(gcDoNavMeshOp::New(scene.Pool(), nullptr));
    action->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
    action->m_entity.GetHelper().m_explicit = cHandle(&entity);
    action->m_nPathFlags = gcDoNavMeshOp::kFlagReportLength;
    action->m_radius.SetValue(new gcValNumber(nullptr, 0.5f));
    action->m_height.SetValue(new gcValNumber(nullptr, 1.0f));
    gcNodeFrame::Take(action->m_startObject, static_cast<gcDesiredObject*>(PointReference(*action, from)), action);
    gcNodeFrame::Take(action->m_goalObject, static_cast<gcDesiredObject*>(PointReference(*action, to)), action);

    auto throughAction = [&](const std::pair<mVec3, mVec3>& pair) {
        from->m_frame.position = pair.first;
        to->m_frame.position = pair.second;
        return action->Evaluate();
    };
    eNavMeshPath path;
    auto direct = [&](const std::pair<mVec3, mVec3>& pair) {
        return eNavMesh::FindPath(pair.first, pair.second, 1.0f, 0.5f, &path);
    };

    size_t i = 0;
    int64_t found = 0, queries = 0;
    double agree = 0.0;
    scene.Run([&] {
        for (auto _ : state)
        {
            found += throughAction(bench.pairs[i++ % bench.pairs.size()]) == 1.0f ? 1 : 0;
            ++queries;
        }
        // Both give the same answers and lengths.
        int same = 0;
        for (const auto& pair : bench.pairs)
        {
            const bool ours = throughAction(pair) == 1.0f;
            const bool theirs = direct(pair);
            same += ours == theirs && (!ours || scene.data.m_fLocals[0] == path.Get()->GetLength(0));
        }
        agree = static_cast<double>(same) / static_cast<double>(bench.pairs.size());
        SetPeerRatio(
            state, "time_vs_direct",
            [&] {
                for (const auto& pair : bench.pairs)
                    benchmark::DoNotOptimize(throughAction(pair));
            },
            [&] {
                for (const auto& pair : bench.pairs)
                    benchmark::DoNotOptimize(direct(pair));
            },
            7);
    });
    path.Clear();
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(queries);
    state.counters["same_as_direct"] = agree;
    state.counters["triangles"] = static_cast<double>(bench.grid.n) * bench.grid.n * 2.0;
    delete action;
}
BENCHMARK(BM_NavMeshOp_FindPath)->Unit(benchmark::kMicrosecond);
} // namespace
