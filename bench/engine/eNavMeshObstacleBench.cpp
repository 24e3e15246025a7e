// Obstacles on the navigation mesh: 100 boxes of 0.6 to 1.6 units, turned
// at random, stood on a walkable floor of 5,000 triangles (50 x 50 squares
// of alternating owners) and projected into it, then removed again with
// the simplification of what they freed; and the debug view's frustum walk
// over 20,000 triangles, with the time the walk holds the mesh's lock.
#include "core/cManager.h"
#include "core/cObject.h"
#include "bench/engine/NavBenchSupport.h"
#include "engine/nav/eNavMeshDraw.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eGeomHelper.h"
#include "math/mFrustum.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Times adding and removing obstacles on a checkered floor, and drawing the mesh's debug view.
// Both benchmarks point eNavMesh's static containers at local ones and put the former pointers
// back before those locals are emptied and go out of scope. The pool scope is declared ahead of
// the containers, so it is destroyed after them. Obstacles are planned before the clock runs, and
// the counters are worked out after the timed loop.
constexpr int kObstacleBoxes = 100;

struct ObstaclePlan
{
    mBox box;
    mOCS frame;
};

std::vector<ObstaclePlan> PlanObstacles(float extent)
{
    std::mt19937 rng(194);
    // The margin of 2 keeps every box on the floor however it is turned: the largest half sizes,
    // 0.8 by 0.8, put a corner about 1.13 from the centre. With an extent of 50 the centres lie
    // between 2 and 48.
    std::uniform_real_distribution<float> at(2.0f, extent - 2.0f), half(0.3f, 0.8f), turn(0.0f, 6.2831853f);
    std::vector<ObstaclePlan> plan;
    for (int i = 0; i < kObstacleBoxes; ++i)
    {
        ObstaclePlan p;
        const float hx = half(rng), hy = half(rng), a = turn(rng);
        p.box = mBox(mVec3(-hx, -hy, 0.0f), mVec3(hx, hy, 1.0f));
        p.frame = mOCS::Identity();
        // A turn by a about the z axis: right and forward stay unit length and perpendicular. A
        // quarter turn gives right (0, 1, 0) and forward (-1, 0, 0).
        p.frame.basis.right = mVec3(std::cos(a), std::sin(a), 0.0f);
        p.frame.basis.forward = mVec3(-std::sin(a), std::cos(a), 0.0f);
        p.frame.position = mVec3(at(rng), at(rng), 0.0f);
        plan.push_back(p);
    }
    return plan;
}

void BM_NavMeshObstacleAddRemove(benchmark::State& state)
{
    NavBenchPoolScope pool;
    cObject objects[kObstacleBoxes];
    // The objects are registered before handles are made from them, and stay registered until the
    // floor has been emptied.
    for (cObject& o : objects)
        cManager::Add(&o);
    eNavMesh::eContainer floor;
    AddNavBenchCheckerFloor(floor, 50);
    eNavMesh::eContainer* walkable = eNavMesh::s_dataWalkable;
    eNavMesh::s_dataWalkable = &floor;
    const std::vector<ObstaclePlan> plan = PlanObstacles(50.0f);
    const eNavMesh mesh;
    // Both counts are running totals, so the values from before the loop are subtracted to leave
    // this benchmark's share.
    const int64_t walksBefore = eNavMesh::GetProjectWalkCount();
    const int64_t retriesBefore = eNavMesh::GetSimplifyRetryCount();
    for (auto _ : state)
    {
        for (int i = 0; i < kObstacleBoxes; ++i)
            mesh.AddBox(plan[i].box, plan[i].frame, true, cHandle(&objects[i]), false, 1);
        // Removal goes by the same handle the box was added with, so no iteration leaves its
        // obstacles for the next to pile onto.
        for (int i = 0; i < kObstacleBoxes; ++i)
            mesh.RemoveDynamicObject(cHandle(&objects[i]));
    }
    state.SetItemsProcessed(state.iterations() * kObstacleBoxes);
    // An average per added box: 10 iterations add 1,000 boxes, so 3,000 walks would show as 3.
    state.counters["walks_per_obstacle"] =
        benchmark::Counter(static_cast<double>(eNavMesh::GetProjectWalkCount() - walksBefore) /
                           static_cast<double>(state.iterations() * kObstacleBoxes));
    state.counters["simplify_retries_per_obstacle"] =
        benchmark::Counter(static_cast<double>(eNavMesh::GetSimplifyRetryCount() - retriesBefore) /
                           static_cast<double>(state.iterations() * kObstacleBoxes));
    // The floor starts with 5,000 triangles, so this count shows how far the removals gave it
    // back.
    state.counters["triangles_after"] = benchmark::Counter(static_cast<double>(floor.triTree.GetCount()));
    eNavMesh::s_dataWalkable = walkable;
    floor.RemoveAll();
    for (cObject& o : objects)
        cManager::Remove(&o);
}
BENCHMARK(BM_NavMeshObstacleAddRemove)->Unit(benchmark::kMillisecond);

void BM_NavMeshDebugDraw(benchmark::State& state)
{
    NavBenchPoolScope pool;
    eNavMesh::eContainer floor, colliders;
    AddNavBenchCheckerFloor(floor, 100);
    eNavMesh::eContainer* walkable = eNavMesh::s_dataWalkable;
    eNavMesh::eContainer* collider = eNavMesh::s_dataCollider;
    eNavMesh::s_dataWalkable = &floor;
    eNavMesh::s_dataCollider = &colliders;
    mFrustum frustum;
    const mVec3 lo(-1.0f), hi(101.0f);
    // The planes come in opposed pairs bounding a cube from -1 to 101 on each axis. The second of
    // a pair has its normal reversed and so its distance negated: x = 101 becomes (-1, 0, 0) at
    // -101. The whole floor lies inside, so the walk has to visit all of it.
    frustum.planes[0].Set(mVec3(1, 0, 0), lo.x);
    frustum.planes[1].Set(mVec3(-1, 0, 0), -hi.x);
    frustum.planes[2].Set(mVec3(0, 1, 0), lo.y);
    frustum.planes[3].Set(mVec3(0, -1, 0), -hi.y);
    frustum.planes[4].Set(mVec3(0, 0, 1), lo.z);
    frustum.planes[5].Set(mVec3(0, 0, -1), -hi.z);
    eDrawContext dc;
    eCamera camera;
    eGeomHelper::ClearQueued();
    for (auto _ : state)
    {
        eNavMesh::DrawDebugView(dc, camera, frustum);
        state.PauseTiming();
        // Emptied untimed after each draw, so queued geometry does not build up over the
        // iterations.
        eGeomHelper::ClearQueued();
        state.ResumeTiming();
    }
    // The part under the lock: the walk filling the helper.
    double lockedSeconds = 0.0;
    constexpr int kLockedRuns = 20;
    for (int i = 0; i < kLockedRuns; ++i)
    {
        // A new helper for each run keeps triangles from adding up, and making it before the clock
        // starts leaves its construction out.
        eTriangleListHelper helper(mOCS::Identity(), 0xFFFFFFFFu, 0);
        const auto start = std::chrono::steady_clock::now();
        {
            // The inner block ends the lock's life before the clock is read again, so the time
            // covers taking the lock, the walk and letting go.
            cLockRef hold(eNavMesh::s_lock, true);
            eNavMesh::eDrawFinder finder(camera, floor, helper);
            floor.Iterate(eNavMesh::eAABBFrustumCuller(frustum), finder);
        }
        benchmark::DoNotOptimize(helper.m_triangles.GetSize());
        lockedSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Mean milliseconds for one run: 0.05 seconds over the 20 runs gives 2.5.
    state.counters["locked_ms"] = benchmark::Counter(1000.0 * lockedSeconds / kLockedRuns);
    state.SetItemsProcessed(state.iterations() * floor.triTree.GetCount());
    eNavMesh::s_dataWalkable = walkable;
    eNavMesh::s_dataCollider = collider;
    floor.RemoveAll();
}
BENCHMARK(BM_NavMeshDebugDraw)->Unit(benchmark::kMillisecond);
} // namespace
