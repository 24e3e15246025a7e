// The avoidance follow camera in a corridor: one mode-6 camera following an
// entity that walks up and down a corridor of 200 standing boxes on a floor
// mesh of 10,082 triangles, orbiting slowly so that it meets the walls, its
// height held below the entity so that every update makes the height-lift
// sweep beside the distance planning, the look-point sweep (while the
// entity draws away) and the eye's movement sweep.
//   - BM_CameraFollowAvoidance: one camera update (the camera's whole
//     update, blending and placing included); "update_us" is its time,
//     "frame_share" its share of a 16.7 ms frame, "sweeps_per_update" the
//     sweeps an update made on average.
//   - BM_CameraFollowAvoidanceBullet: the same sweeps of each update,
//     recorded from the camera, through Bullet's convexSweepTest with a
//     btSphereShape on the same geometry (the floor as a
//     btBvhTriangleMeshShape, the boxes as box objects in a btDbvtBroadphase
//     world); "sweeps_us" is the time of one update's sweeps, and
//     "camera/peer" the camera's whole update over them, timed in
//     alternation in the same run.
#include "bench/BenchDisc.h"
#include "bench/PeerRatio.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "game/camera/gcCameraModes.h"
#include "tests/support/CameraScene.h"
#include "tests/support/MeshFileWriter.h"

#include <benchmark/benchmark.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletCollisionCommon.h>
#pragma GCC diagnostic pop

#include <array>
#include <memory>
#include <vector>

namespace gcCameraFollowBenchNs
{
namespace
{
constexpr int kFrameTicks = 10;
constexpr float kFrameSeconds = kFrameTicks / 600.0f;
constexpr int kFloorCells = 71; // 2 x 71 x 71 triangles
constexpr float kFloorCell = 3.0f;
constexpr int kBoxes = 200;
constexpr float kBoxSpacing = 2.0f;
constexpr float kCorridorHalfWidth = 3.0f;
const mVec3 kBoxHalf(1.0f, 0.8f, 1.5f);
// The corridor runs along +y from the origin; the entity walks its length.
constexpr float kWalkStart = 5.0f;
constexpr float kWalkEnd = 190.0f;
constexpr float kWalkSpeed = 6.0f;
constexpr float kAnchorHeight = 1.5f;
// Both collision masks see surface 2 (the movement sweep passes 0 and 1).
constexpr int kSurface = 2;

// One sphere sweep: from, to, radius; whether the update made it.
struct Sweep
{
    mVec3 from, to;
    float radius;
    bool made;
};

struct FollowScene
{
    FollowScene()
    {
        if (!scene.Ok())
            return;
        // The floor, read from a disc as the game reads meshes.
        soup = MeshFile::Grid(kFloorCells, kFloorCell, 1);
        const float half = 0.5f * kFloorCells * kFloorCell;
        for (MeshFile::Triangle& t : soup)
        {
            t.surface = kSurface;
            for (MeshFile::Vec& v : t.corners)
            {
                v[0] -= half;
                v[1] -= 10.0f;
            }
        }
        ObjectFileWriter w;
        MeshFile::Write(w, MeshFile::Build(soup, 8));
        BenchDisc disc("bench-camera-follow", "floor.obj", w.Finish());
        cFile file;
        if (!file.Open("floor.obj") || !floor.Read(file, &pool))
            return;
        file.Close(false);
        scene.AddStatic(&floor);
        scene.Corridor(kBoxes, kBoxHalf, kCorridorHalfWidth, kBoxSpacing, kSurface);

        entity = &scene.Entity(mVec3(0, kWalkStart, 0));
        entity->velocity = mVec3(0, kWalkSpeed, 0);
        camera.GetCamera().SetFOV(60.0f, 0.1f, 600.0f);
        camera.LookFromPoint(0, mVec3(0, 0, 3), mVec3(0, -15, 0));
        camera.Update(kFrameTicks);
        camera.FollowWithAvoidance(0, entity->Handle());
        gcCamera::gcEntityFollowState& follow = camera.GetCurrentState()->m_followState;
        follow.m_heightOffset.m_fCurrent = follow.m_heightOffset.m_fTarget = kAnchorHeight;
        follow.m_orbitRate.m_vTarget = mVec3(0.75f, 0.0f, 0.0f);
        follow.m_bHoldHeight = true;
        for (int i = 0; i < 60; ++i)
            Frame();
        ok = scene.Ok() && camera.GetCurrentState()->m_eMode == gcCamera::kModeFollowWithAvoidance;
        BuildPeer();
    }
    ~FollowScene()
    {
        if (peerWorld)
        {
            for (auto& object : peerObjects)
                peerWorld->removeCollisionObject(object.get());
            peerWorld->removeCollisionObject(&peerFloor);
        }
    }

    // One frame: the entity walks (turning at the corridor's ends), the
    // held height is put below it again so that the lift sweep runs, and
    // the camera updates. The sweeps it made are recorded.
    void Frame()
    {
        mVec3 p = entity->Model().m_frame.position;
        if ((p.y > kWalkEnd && entity->velocity.y > 0) || (p.y < kWalkStart && entity->velocity.y < 0))
            entity->velocity.y = -entity->velocity.y;
        entity->Step(kFrameSeconds);
        gcCamera::gcState& state = *camera.GetCurrentState();
        gcCamera::gcEntityFollowState& follow = state.m_followState;
        follow.m_followHeight.m_fCurrent = follow.m_followHeight.m_fTarget = kAnchorHeight - 1.0f;
        const mVec3 start = state.m_vPosition;
        const float distance = follow.m_followDistance.m_fCurrent;
        camera.Update(kFrameTicks);
        const float r = camera.GetColliderRadius(follow.m_fMinColliderRadius);
        const mVec3 a = follow.m_vAnchor;
        mVec3 node = entity->Model().m_frame.position;
        node.z += kAnchorHeight;
        mVec3 planned;
        planned.AddScaled(a, gcCameraModes::Direction(follow.m_lookRotation.m_vCurrent.x,
                                                      follow.m_lookRotation.m_vCurrent.y),
                          -follow.m_fDefaultDistance);
        // The lift and planning sweeps run every update; the look-point
        // sweep while the anchor is farther from the eye than the distance,
        // the movement sweep while the eye moves.
        sweeps[0] = {node, mVec3(node.x, node.y, kAnchorHeight - 1.0f), r, true};
        sweeps[1] = {a, start, r, a.Distance(start) > distance + 0.00001f};
        sweeps[2] = {a, planned, r, true};
        sweeps[3] = {start, state.m_vPosition, r, start != state.m_vPosition};
        for (const Sweep& s : sweeps)
            sweepCount += s.made;
        ++frames;
    }

    void BuildPeer()
    {
        for (const MeshFile::Triangle& t : soup)
            peerTriangles.addTriangle(btVector3(t.corners[0][0], t.corners[0][1], t.corners[0][2]),
                                      btVector3(t.corners[1][0], t.corners[1][1], t.corners[1][2]),
                                      btVector3(t.corners[2][0], t.corners[2][1], t.corners[2][2]), false);
        peerFloorShape = std::make_unique<btBvhTriangleMeshShape>(&peerTriangles, true);
        peerFloor.setCollisionShape(peerFloorShape.get());
        peerWorld = std::make_unique<btCollisionWorld>(&dispatcher, &peerBroadphase, &configuration);
        peerWorld->addCollisionObject(&peerFloor);
        peerBox = std::make_unique<btBoxShape>(btVector3(kBoxHalf.x, kBoxHalf.y, kBoxHalf.z));
        for (int i = 0; i < kBoxes; ++i)
        {
            const float side = i % 2 == 0 ? -kCorridorHalfWidth : kCorridorHalfWidth;
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(peerBox.get());
            object->getWorldTransform().setOrigin(btVector3(side, static_cast<float>(i / 2) * kBoxSpacing, kBoxHalf.z));
            peerWorld->addCollisionObject(object.get());
            peerObjects.push_back(std::move(object));
        }
        peerWorld->updateAabbs();
    }

    // The recorded sweeps through Bullet; the number that hit.
    int PeerSweeps()
    {
        int hits = 0;
        for (const Sweep& s : sweeps)
        {
            if (!s.made || s.from.Distance(s.to) <= 0.0f)
                continue;
            ++peerSwept;
            btSphereShape sphere(s.radius);
            btTransform from, to;
            from.setIdentity();
            to.setIdentity();
            from.setOrigin(btVector3(s.from.x, s.from.y, s.from.z));
            to.setOrigin(btVector3(s.to.x, s.to.y, s.to.z));
            btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
            peerWorld->convexSweepTest(&sphere, from, to, result);
            hits += result.hasHit();
        }
        return hits;
    }

    // The floor's shape outlives the world it stands in.
    cDynamicMemPool pool{"bench camera follow", 16 * 1024 * 1024, 0};
    eMeshShape floor;
    std::vector<MeshFile::Triangle> soup;
    CameraScene scene;
    CameraTest::TestEntity* entity = nullptr;
    gcCamera camera;
    std::array<Sweep, 4> sweeps{};
    long sweepCount = 0;
    long frames = 0;
    long peerSwept = 0;
    bool ok = false;

    btTriangleMesh peerTriangles{true, false};
    std::unique_ptr<btBvhTriangleMeshShape> peerFloorShape;
    btCollisionObject peerFloor;
    std::unique_ptr<btBoxShape> peerBox;
    std::vector<std::unique_ptr<btCollisionObject>> peerObjects;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase peerBroadphase;
    std::unique_ptr<btCollisionWorld> peerWorld;
};

void BM_CameraFollowAvoidance(benchmark::State& state)
{
    FollowScene scene;
    if (!scene.ok)
    {
        state.SkipWithError("the corridor could not be built");
        return;
    }
    for (auto _ : state)
    {
        scene.Frame();
        benchmark::DoNotOptimize(scene.camera.GetPosition());
    }
    state.counters["update_us"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.0167,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["distance"] = scene.camera.GetCurrentState()->m_followState.m_followDistance.m_fCurrent;
    state.counters["sweeps_per_update"] = static_cast<double>(scene.sweepCount) / static_cast<double>(scene.frames);
}
BENCHMARK(BM_CameraFollowAvoidance);

void BM_CameraFollowAvoidanceBullet(benchmark::State& state)
{
    FollowScene scene;
    if (!scene.ok)
    {
        state.SkipWithError("the corridor could not be built");
        return;
    }
    int hits = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Frame();
        state.ResumeTiming();
        hits += scene.PeerSweeps();
    }
    state.counters["sweeps_us"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(scene.peerSwept);
    // The camera's whole update beside the peer's sweeps of the same
    // frame, 201 frames in alternation.
    SetPeerRatio(
        state, "camera/peer", [&] { scene.Frame(); }, [&] { benchmark::DoNotOptimize(scene.PeerSweeps()); }, 201);
}
BENCHMARK(BM_CameraFollowAvoidanceBullet);
} // namespace

} // namespace gcCameraFollowBenchNs
