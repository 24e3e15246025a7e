// Projectiles in flight: 100 ray projectiles among 1,000 standing boxes (a
// 40 x 25 grid of boxes 1 x 1 x 2, 4 apart), each flying 2 units in a 1/30 s
// step in a seeded direction, so that about one in ten meets a box. The
// projectiles ignore hits, so every one makes exactly one sweep.
//   - BM_ProjectileMove100: one Move pass over the 100 projectiles (each put
//     back at its start, untimed, first); "pass_us" is its time and
//     "frame_share" its share of a 16.7 ms frame.
//   - BM_ProjectileMove100Sweeps: the pass's 100 ray sweeps alone (starts outside the boxes), and
//     "ours/peer" their time over Bullet's btCollisionWorld::rayTest of the
//     same segments against the same boxes (box objects in a
//     btDbvtBroadphase world), timed in alternation in the same run.
//   - BM_ProjectileMove100Bullet: Bullet's 100 ray tests.
// The pair does the same queries: each side casts the same 100 segments
// against the same 1,000 boxes and keeps the nearest hit with its point and
// normal (ours: eRayCast through the static and dynamic collision trees,
// ignoring the shot's own model; Bullet: a closest-hit callback through the
// broadphase), and both must count the same hits before anything is timed.
#include "bench/PeerRatio.h"
#include "bench/ThreadCpuTime.h"
#include "engine/physics/eRayCast.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "tests/support/ProjectileScene.h"

#include <benchmark/benchmark.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletCollisionCommon.h>
#pragma GCC diagnostic pop

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gcProjectileControllerBenchNs
{
namespace
{
constexpr int kShots = 100;
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr float kSpacing = 4.0f;
const mVec3 kBoxHalf(0.5f, 0.5f, 1.0f);
constexpr float kSpeed = 60.0f;
constexpr int kStep = ProjectileScene::kFrameTicks;
constexpr double kFrameSeconds = 1.0 / 60.0;

// Whether the point lies in (or within 0.05 of) one of the boxes.
bool InsideABox(const mVec3& p)
{
    const float cx = std::round(p.x / kSpacing) * kSpacing;
    const float cy = std::round(p.y / kSpacing) * kSpacing;
    return std::fabs(p.x - cx) <= kBoxHalf.x + 0.05f && std::fabs(p.y - cy) <= kBoxHalf.y + 0.05f;
}

struct FlightScene
{
    struct Flight
    {
        ProjectileTest::Shot* shot;
        mVec3 start;
        mVec3 velocity;
    };
    FlightScene()
    {
        if (!scene.Ready())
            return;
        scene.Template().m_flags = gcProjectileControllerTemplate::kFlagFaceFlight |
                                   gcProjectileControllerTemplate::kFlagIgnoreHits;
        scene.Template().m_collisionMask = 0x7;
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            const mVec3 centre(static_cast<float>(i % kColumns) * kSpacing, static_cast<float>(i / kColumns) * kSpacing,
                               kBoxHalf.z);
            scene.Wall(centre, kBoxHalf);
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(&peerBox);
            object->getWorldTransform().setOrigin(btVector3(centre.x, centre.y, centre.z));
            peerWorld.addCollisionObject(object.get());
            peerObjects.push_back(std::move(object));
        }
        peerWorld.updateAabbs();

        std::mt19937 rng(17);
        std::uniform_real_distribution<float> x(0.0f, kColumns * kSpacing), y(0.0f, kRows * kSpacing),
            heading(-180.0f, 180.0f), height(0.2f, 1.8f);
        for (int i = 0; i < kShots; ++i)
        {
            mVec3 velocity;
            velocity.SetHP(heading(rng), 0.0f);
            velocity.Scale(kSpeed);
            mVec3 start(x(rng), y(rng), height(rng));
            // Starts outside the boxes (a start inside one counts as a hit
            // on our side only).
            while (InsideABox(start))
                start = mVec3(x(rng), y(rng), height(rng));
            ProjectileTest::Shot* shot = scene.Shoot(start, velocity);
            if (!shot)
                return;
            shots.push_back({shot, start, velocity});
        }
        ok = scene.Ok();
    }
    ~FlightScene()
    {
        for (auto& object : peerObjects)
            peerWorld.removeCollisionObject(object.get());
    }

    // Every projectile back at its start with its velocity.
    void Reset()
    {
        for (const Flight& f : shots)
        {
            f.shot->SnapTo(mOCS(f.start, mBasis::Identity()), true, true);
            f.shot->GetCommonControllerState()->m_velocity = f.velocity;
        }
    }
    void Pass()
    {
        for (const Flight& f : shots)
            ProjectileScene::ControllerOf(f.shot)->Move(kStep);
    }
    mVec3 End(const Flight& f) const
    {
        mVec3 end;
        end.AddScaled(f.start, f.velocity, kStep / 600.0f);
        return end;
    }
    int OurSweeps() const
    {
        int hits = 0;
        for (const Flight& f : shots)
        {
            eRayCast cast(f.start, End(f), 0x7, 0, false);
            cast.AddIgnoreGeom(f.shot->GetModel()->GetRoot());
            cast.SetCountEmbedded(true);
            hits += cast.Intersect();
        }
        return hits;
    }
    int PeerSweeps()
    {
        int hits = 0;
        for (const Flight& f : shots)
        {
            const mVec3 end = End(f);
            const btVector3 from(f.start.x, f.start.y, f.start.z), to(end.x, end.y, end.z);
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            peerWorld.rayTest(from, to, result);
            hits += result.hasHit();
        }
        return hits;
    }

    ProjectileScene scene;
    std::vector<Flight> shots;
    bool ok = false;

    btBoxShape peerBox{btVector3(kBoxHalf.x, kBoxHalf.y, kBoxHalf.z)};
    std::vector<std::unique_ptr<btCollisionObject>> peerObjects;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase peerBroadphase;
    btCollisionWorld peerWorld{&dispatcher, &peerBroadphase, &configuration};
};

// The scene, or null (the benchmark skipped) when it could not be built or
// the two sides disagree on how many segments hit a box.
std::unique_ptr<FlightScene> Checked(benchmark::State& state)
{
    auto scene = std::make_unique<FlightScene>();
    if (!scene->ok)
    {
        state.SkipWithError("the scene could not be built");
        return nullptr;
    }
    const int ours = scene->OurSweeps();
    const int peer = scene->PeerSweeps();
    if (ours != peer)
    {
        state.SkipWithError(("hits differ: ours " + std::to_string(ours) + ", Bullet " + std::to_string(peer)).c_str());
        return nullptr;
    }
    state.counters["hits"] = ours;
    return scene;
}

void BM_ProjectileMove100(benchmark::State& state)
{
    std::unique_ptr<FlightScene> scene = Checked(state);
    if (!scene)
        return;
    using Clock = std::chrono::steady_clock;
    double total = 0.0;
    for (auto _ : state)
    {
        scene->Reset();
        const Clock::time_point t0 = Clock::now();
        scene->Pass();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double pass = state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0.0;
    state.counters["pass_us"] = pass * 1e6;
    state.counters["frame_share"] = pass / kFrameSeconds;
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ProjectileMove100)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ProjectileMove100Sweeps(benchmark::State& state)
{
    std::unique_ptr<FlightScene> scene = Checked(state);
    if (!scene)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->OurSweeps());
    FlightScene& s = *scene;
    SetPeerRatio(
        state, "ours/peer", [&] { benchmark::DoNotOptimize(s.OurSweeps()); },
        [&] { benchmark::DoNotOptimize(s.PeerSweeps()); }, 51);
    SetCpuPeerRatio(
        state, "ours/peer_cpu",
        [&] {
            for (int r = 0; r < 20; ++r)
                benchmark::DoNotOptimize(s.OurSweeps());
        },
        [&] {
            for (int r = 0; r < 20; ++r)
                benchmark::DoNotOptimize(s.PeerSweeps());
        },
        21);
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ProjectileMove100Sweeps)->Unit(benchmark::kMicrosecond);

void BM_ProjectileMove100Bullet(benchmark::State& state)
{
    std::unique_ptr<FlightScene> scene = Checked(state);
    if (!scene)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->PeerSweeps());
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ProjectileMove100Bullet)->Unit(benchmark::kMicrosecond);
} // namespace

} // namespace gcProjectileControllerBenchNs
