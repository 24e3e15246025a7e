// Entity loops and casts in a running game.
//
// The world-wide loop over 4,000 active entities with a radius and a
// category filter and an empty body, from the active entities and from
// those under a drag box (each projected through viewport 0's camera).
//
// A frame of 1,000 cast-ray actions over a static mesh of about 10,000
// triangles, each from the running event's transform, beside Bullet's
// rayTest of the same rays on the same triangles (back faces skipped by
// both); the counter "ours/peer" is the ratio of the two frames. Both sides
// keep the nearest hit of each ray (ours: the action resolves its source
// frame and length and casts through the collision world, the answer the hit
// distance; Bullet: a closest-hit callback on a triangle-mesh shape), and
// their frames' sums of hit distances must agree before anything is timed.
#include "bench/BenchRatio.h"
#include "bench/ThreadCpuTime.h"
#include "game/action/gcDoEntityCastRay.h"
#include "game/action/gcDoEntityForEach.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/ui/gcViewport.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/TestReferences.h"

#include <benchmark/benchmark.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kEntities = gcEntity::kMaxActiveEntities;
constexpr int kCasts = 1000;
constexpr float kCastLength = 40.0f;

void Set(EntityActionScene& scene, gcDesiredValue& operand, float value)
{
    operand.SetValue(RefBuild::Constant(scene.Pool(), value));
}

// 4,000 active entities on a 64 x 63 grid 2 units apart, every other one of
// a template with the category; a loop centred on one near the middle.
struct CrowdScene
{
    CrowdScene()
    {
        gcViewport::Initialize();
        const std::vector<cEnumerationValue> kinds = scene.Enumeration(1);
        gcEntityTemplate* tagged = scene.Template();
        if (kinds.empty() || !tagged)
            return;
        tagged->GetCategories().SetSize(1, kinds[0]);
        for (int i = 0; i < kEntities; ++i)
        {
            EntityActionScene::Entity& e =
                scene.Placed(mVec3(2.0f * static_cast<float>(i % 64), 2.0f * static_cast<float>(i / 64), 0.0f));
            if (i % 2 == 0)
                e.SetTemplate(cHandleT<gcEntityTemplate>(tagged));
            if (i == 32 * 64 + 32)
                centre = &e;
        }
        loop = static_cast<gcDoEntityForEach*>(gcDoEntityForEach::New(scene.Pool(), nullptr));
        loop->m_centerEntity.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        loop->m_centerEntity.GetHelper().m_explicit = cHandle(centre);
        Set(scene, loop->m_radius, 30.0f);
        loop->m_nFilter = gcDoEntityForEach::kAnyCategory;
        loop->m_categories.SetSize(1, kinds[0]);
        // Viewport 0 looks down on the whole grid; the drag box covers the
        // screen.
        scene.ViewportCamera(mVec3(64, 64, 150), mVec3(0, -90, 0));
        scene.Drag(mVec2(-10000, -10000), mVec2(10000, 10000));
    }
    ~CrowdScene() { delete loop; }

    bool Ok() const { return loop && centre && gcEntity::s_nActiveEntities == kEntities; }

    EntityActionScene scene{0x100000, 64u << 20};
    gcEntity* centre = nullptr;
    gcDoEntityForEach* loop = nullptr;
};

void BM_EntityForEachRadius(benchmark::State& state)
{
    CrowdScene crowd;
    if (!crowd.Ok())
    {
        state.SkipWithError("the crowd was not built");
        return;
    }
    crowd.loop->m_nSource = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
        crowd.scene.Run([&] { benchmark::DoNotOptimize(crowd.loop->Evaluate()); });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_EntityForEachRadius)
    ->Arg(gcDoEntityForEach::kActive)
    ->Arg(gcDoEntityForEach::kDragBox)
    ->Unit(benchmark::kMicrosecond);

// A height field of 2 x 71 x 71 triangles in both worlds, and 1,000 casts.
struct CastScene
{
    CastScene()
    {
        const std::vector<MeshFile::Triangle> soup = MeshFile::HeightField(71);
        scene.StaticMesh(soup);
        for (const MeshFile::Triangle& t : soup)
            peerTriangles.addTriangle(btVector3(t.corners[0][0], t.corners[0][1], t.corners[0][2]),
                                      btVector3(t.corners[1][0], t.corners[1][1], t.corners[1][2]),
                                      btVector3(t.corners[2][0], t.corners[2][1], t.corners[2][2]), false);
        peerMesh = std::make_unique<btBvhTriangleMeshShape>(&peerTriangles, true);
        peerGround.setCollisionShape(peerMesh.get());
        peerWorld = std::make_unique<btCollisionWorld>(&dispatcher, &peerBroadphase, &configuration);
        peerWorld->addCollisionObject(&peerGround);
        peerWorld->updateAabbs();

        std::mt19937 rng(7);
        std::uniform_real_distribution<float> across(2.0f, 69.0f), height(5.0f, 20.0f), tilt(-0.4f, 0.4f);
        for (int i = 0; i < kCasts; ++i)
        {
            mOCS frame = mOCS::Identity();
            frame.position = mVec3(across(rng), across(rng), height(rng));
            mVec3 direction(tilt(rng), tilt(rng), -1.0f);
            direction.Normalize();
            frame.basis.SetDir(direction);
            frames.push_back(frame);
            auto* cast = static_cast<gcDoEntityCastRay*>(gcDoEntityCastRay::New(scene.Pool(), nullptr));
            cast->m_nSourceKind = gcDoEntityCastRay::kEventTransform;
            Set(scene, cast->m_length, kCastLength);
            casts.push_back(cast);
        }
    }
    ~CastScene()
    {
        peerWorld->removeCollisionObject(&peerGround);
        for (gcDoEntityCastRay* cast : casts)
            delete cast;
    }

    // Our frame: the sum of the values (hit distances).
    float OurFrame()
    {
        float sum = 0.0f;
        scene.Run([&] {
            for (int i = 0; i < kCasts; ++i)
            {
                scene.params.m_pTransform = &frames[static_cast<size_t>(i)];
                sum += casts[static_cast<size_t>(i)]->Evaluate();
            }
        });
        scene.params.m_pTransform = nullptr;
        return sum;
    }
    float PeerFrame() const
    {
        float sum = 0.0f;
        for (const mOCS& frame : frames)
        {
            const mVec3& p = frame.position;
            const mVec3& d = frame.basis.forward;
            const btVector3 from(p.x, p.y, p.z);
            const btVector3 to(p.x + d.x * kCastLength, p.y + d.y * kCastLength, p.z + d.z * kCastLength);
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            result.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
            peerWorld->rayTest(from, to, result);
            if (result.hasHit())
                sum += result.m_closestHitFraction * kCastLength;
        }
        return sum;
    }

    EntityActionScene scene{0x100000, 16u << 20};
    std::vector<mOCS> frames;
    std::vector<gcDoEntityCastRay*> casts;

    btTriangleMesh peerTriangles{true, false};
    std::unique_ptr<btBvhTriangleMeshShape> peerMesh;
    btCollisionObject peerGround;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase peerBroadphase;
    std::unique_ptr<btCollisionWorld> peerWorld;
};

void BM_EntityCastRayFrame(benchmark::State& state)
{
    CastScene cast;
    if (!cast.scene.PhysicsOk())
    {
        state.SkipWithError("the world was not built");
        return;
    }
    // Both answer the same frame before anything is timed.
    const float ours = cast.OurFrame();
    const float peer = cast.PeerFrame();
    if (ours <= 0.0f || std::fabs(ours - peer) > 1e-3f * peer)
    {
        state.SkipWithError("the frames disagree");
        return;
    }
    float sink = 0.0f;
    TimeBesidePeer(
        state, [] {}, [&] { sink += cast.OurFrame(); }, [&] { sink += cast.PeerFrame(); });
    SetCpuPeerRatio(
        state, "ours/peer_cpu", [&] { sink += cast.OurFrame(); }, [&] { sink += cast.PeerFrame(); }, 15);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCasts);
}
BENCHMARK(BM_EntityCastRayFrame)->Unit(benchmark::kMicrosecond);
} // namespace
