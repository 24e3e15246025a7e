// The game camera's per-frame work:
//   - BM_CameraMotions: one step of a scalar, a vector and a heading/pitch/
//     roll motion (argument 0, 1, 2), always on the move (the target jumps
//     away once reached); ns a step;
//   - BM_CameraUpdateStack: the update of five cameras, each with six
//     states of modes 1-3 and 9 (fixed points, points looking at moving
//     entities, moving entity nodes, and an eye tracking a walker along a
//     path while it catches up with the walker's new path) blending into
//     one another; "per_camera_us" is the time of one camera's update,
//     "frame_share" that of all five as a share of a 16.7 ms frame.
#include "engine/world/ePathController.h"
#include "game/camera/gcCamera.h"
#include "game/camera/gcCameraModes.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "tests/support/CameraScene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kFrameTicks = 10;
constexpr int kCameras = 5;

void BM_CameraMotions(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    gcCamera::gcScalarMotion scalar;
    scalar.m_fAccelTime = scalar.m_fDecelTime = 0.2f;
    scalar.m_fMaxSpeed = 10.0f;
    gcCamera::gcXYZMotion vector;
    vector.SetLimits(0.2f, 0.2f, 10.0f);
    gcCamera::gcHPRMotion angles;
    angles.SetLimits(0.2f, 0.2f, 90.0f);
    float sign = 1.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
        {
            switch (kind)
            {
            case 0:
                scalar.Update(kFrameSeconds, 0.0f, true);
                if (scalar.m_fCurrent == scalar.m_fTarget)
                {
                    sign = -sign;
                    scalar.m_fTarget = sign * 5.0f;
                }
                break;
            case 1:
                vector.Update(kFrameSeconds, 0.0f, true);
                if (vector.m_vCurrent == vector.m_vTarget)
                {
                    sign = -sign;
                    vector.m_vTarget = mVec3(sign * 5.0f, 2.0f, sign);
                }
                break;
            default:
                angles.Update(kFrameSeconds, 0.0f, false);
                if (angles.m_vCurrent == angles.m_vTarget)
                {
                    sign = -sign;
                    angles.m_vTarget = mVec3(sign * 170.0f, sign * 45.0f, 0.0f);
                }
                break;
            }
        }
        benchmark::DoNotOptimize(scalar.m_fCurrent);
        benchmark::DoNotOptimize(vector.m_vCurrent);
        benchmark::DoNotOptimize(angles.m_vCurrent);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // Rate-inverted counters give seconds per unit: scaled to ns a step.
    state.counters["ns_per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0 / 1e9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CameraMotions)->Arg(0)->Arg(1)->Arg(2);

void BM_CameraUpdateStack(benchmark::State& state)
{
    CameraScene scene;
    if (!scene.Ok())
    {
        state.SkipWithError("no physics world");
        return;
    }
    std::unique_ptr<gcCamera> cameras[kCameras];
    CameraTest::TestEntity* entities[kCameras];
    CameraTest::TestEntity* walkers[kCameras];
    int nodes[kCameras];
    // Two paths 3 units apart: the walkers swap between them, so the
    // tracking state keeps catching up (a path conversion and a slerp in
    // each update).
    ePath* paths[2] = {&scene.TwoRowPath(), nullptr};
    {
        RowSpec row;
        row.positions = {mVec3(0, 3, 0), mVec3(50, 3, 0), mVec3(100, 3, 0)};
        paths[1] = &scene.Path({row});
    }
    for (int c = 0; c < kCameras; ++c)
    {
        cameras[c] = std::make_unique<gcCamera>();
        gcCamera& camera = *cameras[c];
        CameraTest::TestEntity& entity = scene.Entity(mVec3(static_cast<float>(c), 10, 0));
        entities[c] = &entity;
        const int node = nodes[c] = entity.Model().AddNode("eye", mOCS(mVec3(static_cast<float>(c), 9, 2), mBasis::Identity()));
        CameraTest::TestEntity& walker = *(walkers[c] = &scene.Follower(*paths[0], mVec3(10.0f + c, 0, 0)));
        // Six states, each started before the next comes, none finished.
        for (int s = 0; s < gcCamera::kMaxStates; ++s)
        {
            while (camera.GetCurrentState()->m_elapsed <= 0)
                camera.Update(kFrameTicks);
            const cTimeValue blend = 600000;
            switch (s == 4 ? 3 : s % 3)
            {
            case 0:
                camera.LookFromPoint(blend, mVec3(static_cast<float>(s), 0, 1), mVec3(10.0f * s, 0, 0));
                break;
            case 1:
                camera.LookFromPointAtEntity(blend, mVec3(0, static_cast<float>(s), 1), entity.Handle());
                break;
            case 2:
                camera.LookFromEntityNode(blend, entity.Handle(), node, true);
                break;
            default:
                camera.TrackEntityOnPath(blend, walker.Handle(), 0, false);
                break;
            }
        }
        while (camera.GetCurrentState()->m_elapsed <= 0)
            camera.Update(kFrameTicks);
        if (camera.GetNumStates() != gcCamera::kMaxStates)
        {
            state.SkipWithError("the stack is not full");
            return;
        }
    }
    gcCamera::gcState* tracking[kCameras];
    for (int c = 0; c < kCameras; ++c)
    {
        tracking[c] = nullptr;
        for (int i = 0; i < cameras[c]->GetNumStates(); ++i)
            if (cameras[c]->GetState(i).m_eMode == gcCamera::kModeTrackEntityOnPath)
                tracking[c] = &cameras[c]->GetState(i);
        if (!tracking[c] || !walkers[c]->GetCommonControllerState())
        {
            state.SkipWithError("no tracking state");
            return;
        }
    }
    float phase = 0.0f;
    for (auto _ : state)
    {
        phase += 0.01f;
        for (int c = 0; c < kCameras; ++c)
        {
            entities[c]->MoveTo(mVec3(static_cast<float>(c) + phase, 10, phase));
            entities[c]->Model().SetNodeFrame(nodes[c], mOCS(mVec3(phase, 9, 2), mBasis::Identity()));
            ePathController& follower = walkers[c]->GetCommonControllerState()->m_pathController;
            follower.m_currentDistance = 10.0f + std::fmod(phase, 80.0f);
            if (tracking[c]->m_bPathFlag)
            {
                // Caught up: the walker swaps paths and the state starts over.
                follower.m_path = cHandleT<ePath>(paths[follower.m_path.Get() == paths[0] ? 1 : 0]);
                gcCameraModes::OnEntityPathChangedTrackEntityOnPath(*cameras[c], *tracking[c]);
            }
            cameras[c]->Update(kFrameTicks);
        }
        benchmark::DoNotOptimize(cameras[0]->GetPosition());
    }
    state.counters["per_camera_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCameras / 1e6,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.0167,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CameraUpdateStack);
} // namespace
