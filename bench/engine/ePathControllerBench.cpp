// 1,000 followers stepping along a 200-point spline row, as entities that
// follow paths do each frame: update the follower with the entity's place,
// turn the steer distance into a point and move toward it.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/world/ePathController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kPoints = 200;
constexpr int kFollowers = 1000;
const cTimeValue kFrame(20);

// A winding spline row with Catmull-Rom tangents, measured along the curve.
ePath* MakeWindingPath(cMemPool* pool)
{
    auto* path = new (pool) ePath(nullptr);
    cManager::Add(path);
    // The path has a single row, so each per-row array gets one entry and row 0 is used
    // throughout.
    path->m_points.SetSize(1);
    path->m_segments.SetSize(1);
    path->m_lengths.SetSize(1);
    path->m_types.SetSize(1);
    path->m_types[0] = ePath::kTypeSpline;
    cArray<ePathPoint>& points = path->m_points[0];
    points.SetSize(kPoints);
    for (int i = 0; i < kPoints; ++i)
    {
        const float a = static_cast<float>(i) * 0.15f;
        points[i].frame.position.Set(4.0f * static_cast<float>(i), 6.0f * std::sin(a), std::cos(a));
    }
    cArray<ePathSplineSegment>& segments = path->m_segments[0];
    segments.SetSize(kPoints - 1);
    // Half the difference between the two neighbours. At the ends the index is clamped to the
    // point itself, so the tangent is half the single chord: 2 in x there, against 4 inside the
    // row.
    auto tangent = [&](int i) {
        mVec3 t;
        t.Sub(points[std::min(i + 1, kPoints - 1)].frame.position, points[std::max(i - 1, 0)].frame.position);
        t.Scale(0.5f);
        return t;
    };
    for (int i = 0; i + 1 < kPoints; ++i)
    {
        // A segment's end tangent is the next one's start tangent, so the curve has no kink at the
        // points.
        segments[i].startTangent = tangent(i);
        segments[i].endTangent = tangent(i + 1);
        segments[i].flags[0] = ePathSplineSegment::kFlagDirty;
        segments[i].flags[1] = 0;
    }
    // Needs the points, tangents and dirty flags set above; GetLength and GetPathT are used only
    // after it.
    path->CalculateDistances(0);
    return path;
}

void BM_PathFollowersStep(benchmark::State& state)
{
    cDynamicMemPool pool("bench paths", 1 << 20, 0);
    ePath* path = MakeWindingPath(&pool);
    const float length = path->GetLength(0);
    std::vector<ePathController> followers(kFollowers);
    std::vector<mVec3> places(kFollowers);
    for (int k = 0; k < kFollowers; ++k)
    {
        // Spreads the followers evenly by distance, not by curve parameter: follower 250 starts a
        // quarter of the length along.
        const float start = static_cast<float>(k) / kFollowers;
        path->GetPosAtT(path->GetPathT(start * length, 0), 0, &places[k]);
        followers[k].Reset(path, places[k], start, (k & 1) ? 0.0f : 1.0f, true, true);
    }
    const float speed = 12.0f;
    const float step = speed * kFrame.GetSeconds();
    int ends = 0;
    for (auto _ : state)
    {
        for (int k = 0; k < kFollowers; ++k)
        {
            ePathController& f = followers[k];
            // Update comes first because it takes the place reached last time and the lines below
            // steer by the m_steerDistance it leaves.
            ends += f.Update(kFrame, speed, places[k], 0.25f, true, true, 0.01f);
            mVec3 target, toward;
            path->GetPosAtT(path->GetPathT(f.m_steerDistance, 0), 0, &target);
            toward.Sub(target, places[k]);
            const float distance = toward.Normalize();
            // Moves no further than the target: with a step of 0.4 and a target 0.1 away, the
            // entity moves 0.1.
            places[k].AddScaled(toward, std::min(step, distance));
        }
        benchmark::DoNotOptimize(ends);
    }
    state.SetItemsProcessed(state.iterations() * kFollowers);
    state.counters["ends"] = ends;
    // The path was allocated from the pool, so it is deleted while the pool still exists.
    delete path;
}
BENCHMARK(BM_PathFollowersStep)->Unit(benchmark::kMicrosecond);
} // namespace
